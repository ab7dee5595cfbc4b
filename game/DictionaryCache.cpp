// Reading the shipped word lists once, and building each into the tries at most once.
#include "game/DictionaryCache.h"

#include "engine/Lettrix.h"
#include "engine/WordListFile.h"

#include "engine/ContentFiles.h"

#include "platform/Log.h"

#include <map>
#include <mutex>
#include <set>

namespace LettrixGame {
namespace {

std::set<const std::u16string*>& BuiltLists() {
    static std::set<const std::u16string*> built;
    return built;
}

}  // namespace

std::shared_ptr<const std::u16string> ShippedWordList(std::string_view relativePath) {
    static std::map<std::string, std::shared_ptr<const std::u16string>, std::less<>> loaded;
    if (auto found = loaded.find(relativePath); found != loaded.end()) return found->second;
    WordListLoad load = LoadWordList(ContentPath(relativePath));
    if (!load.text) {
        Platform::Log::Error(load.error);
        return nullptr;
    }
    auto list = std::make_shared<const std::u16string>(std::move(*load.text));
    loaded.emplace(std::string(relativePath), list);
    return list;
}

void UseDictionary(const std::shared_ptr<const std::u16string>& list) {
    if (!list) return;
    Lettrix::dict = *list;
    // Kept alive by the cache above, so the address names the list for the whole process.
    // A Reset() of the record empties the tries; they are then rebuilt.
    if (Lettrix::root.str().has_value() && BuiltLists().count(list.get()) != 0) return;
    if (!Lettrix::root.str().has_value()) BuiltLists().clear();
    Lettrix::BuildTree();
    Lettrix::BuildInvertedTree();
    BuiltLists().insert(list.get());
}

void PrepareOfflineDictionaries() {
    if (Lettrix::dict.has_value()) return;
    UseDictionary(ShippedWordList(botWordListFile));
    if (auto full = ShippedWordList(fullWordListFile)) Lettrix::dict = *full;
}

}  // namespace LettrixGame
