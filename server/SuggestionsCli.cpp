// Every word is checked before the store is touched, so that a mistyped line changes nothing.
#include "server/SuggestionsCli.h"

#include "server/Store.h"
#include "server/TextRules.h"

#include "engine/Utf.h"

#include <ctime>

namespace LettrixServer {
namespace {

// Lets the operator list the suggested words, or accept or reject some of them. Wrong usage or an
// unsuitable word returns 2 before the store is opened. After that the schema is migrated, and the
// command either prints tab-separated rows or applies its words in one transaction and returns 0.
// Exceptions from the store pass to the caller.
std::string DayOf(int64_t unixSeconds) {
    const std::time_t time = static_cast<std::time_t>(unixSeconds);
    std::tm parts{};
    // Days are UTC whatever the server's time zone: 86400 gives 1970-01-02.
    gmtime_r(&time, &parts);
    char text[16];
    std::strftime(text, sizeof text, "%Y-%m-%d", &parts);
    return text;
}

}  // namespace

int RunSuggestions(const ServerConfig& config, const std::string& action, std::span<const std::string> words,
                   std::ostream& out, std::ostream& err) {
    if (action != "list" && action != "accept" && action != "reject") {
        err << "lettrix-server: suggestions list | accept WORD... | reject WORD...\n";
        return 2;
    }
    if (action == "list" && !words.empty()) {
        err << "lettrix-server: suggestions list takes no words\n";
        return 2;
    }
    if (action != "list" && words.empty()) {
        err << "lettrix-server: suggestions " << action << " needs at least one word\n";
        return 2;
    }
    // For list this loop has nothing to do; text that fails the UTF-8 conversion is refused like
    // an unsuitable word.
    for (const std::string& word : words) {
        const std::optional<std::u16string> text = LettrixGame::Utf8ToUtf16(word);
        if (!text || !IsSuggestableWord(*text)) {
            err << "lettrix-server: \"" << word << "\" is not a word of 2 to 25 letters а..я\n";
            return 2;
        }
    }
    std::unique_ptr<Store> store = OpenStore(StoreUri(config), config.sqliteFullSync);
    // Needed for list too, since the queries expect the current schema.
    store->Migrate();
    if (action == "list") {
        for (const WordSuggestionRecord& suggestion : store->WordSuggestions())
            out << suggestion.word << "\t" << suggestion.accounts << "\t" << DayOf(suggestion.firstAt) << "\n";
        return 0;
    }
    const int64_t now = static_cast<int64_t>(std::time(nullptr));
    store->Begin();
    for (const std::string& word : words) {
        if (action == "accept") store->AcceptWord(word, now);
        else store->RejectWord(word);
    }
    // A store may report a refused write only here, so the success line is printed afterwards. Its
    // count is of arguments: a word given twice counts as 2.
    store->Commit();
    out << (action == "accept" ? "accepted " : "rejected ") << words.size() << (words.size() == 1 ? " word" : " words")
        << "\n";
    return 0;
}

}  // namespace LettrixServer
