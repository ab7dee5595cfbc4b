// Reading the shipped word lists once, and building each into the tries at most once.
#include "game/DictionaryCache.h"

#include "engine/Lettrix.h"
#include "engine/WordListFile.h"

#include "engine/ContentFiles.h"

#include "platform/Log.h"

#include <cstdint>
#include <map>
#include <mutex>
#include <set>

namespace LettrixGame {
namespace {

// The lists built into the record's tries, and which tries those are: a Reset() replaces them
// with new empty ones (told apart by identity, not by being empty, since anything may have fed
// them since). Holding the lists keeps another list from taking one's address.
struct BuiltLists {
    uint64_t forward = 0;
    uint64_t inverted = 0;
    std::set<std::shared_ptr<const std::u16string>> lists;
};

BuiltLists& Built() {
    static BuiltLists built;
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
    BuiltLists& built = Built();
    const uint64_t forward = Lettrix::root.Pool().CurrentState().identity;
    const uint64_t inverted = Lettrix::invRoot.Pool().CurrentState().identity;
    if (built.forward != forward || built.inverted != inverted) built = {forward, inverted, {}};
    if (built.lists.contains(list)) return;
    Lettrix::BuildTree();
    Lettrix::BuildInvertedTree();
    built.lists.insert(list);
}

void PrepareOfflineDictionaries() {
    if (Lettrix::dict.has_value()) return;
    UseDictionary(ShippedWordList(botWordListFile));
    if (auto full = ShippedWordList(fullWordListFile)) Lettrix::dict = *full;
}

}  // namespace LettrixGame
