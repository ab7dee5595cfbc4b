// Promo feed files through expat, and the value whitelists of the promo requests.
#include "server/PromoFeeds.h"

#include "server/ServerLog.h"

#include <expat.h>

#include <algorithm>
#include <array>
#include <fstream>
#include <sstream>

namespace LettrixServer {
namespace {

// The names serve twice: AcceptedLanguage matches request values against them, and the PromoFeeds
// constructor uses them as file name suffixes. The array size must equal the number of names,
// since spare entries would be empty strings, and an empty suffix stands for the default file.
constexpr std::array<std::string_view, 43> languages = {
    "Afrikaans",  "Arabic",   "Basque",  "Belarusian",    "Bulgarian",  "Catalan",           "Chinese",
    "Czech",      "Danish",   "Dutch",   "English",       "Estonian",   "Faroese",           "Finnish",
    "French",     "German",   "Greek",   "Hebrew",        "Hungarian",  "Icelandic",         "Indonesian",
    "Italian",    "Japanese", "Korean",  "Latvian",       "Lithuanian", "Norwegian",         "Polish",
    "Portuguese", "Romanian", "Russian", "SerboCroatian", "Slovak",     "Slovenian",         "Spanish",
    "Swedish",    "Thai",     "Turkish", "Ukrainian",     "Vietnamese", "ChineseSimplified", "ChineseTraditional",
    "Unknown"};

// The vectors are function statics, so the returned reference stays valid after the call.
// ParsePromoFeed tests these names for presence only; fields beyond them are kept and rendered
// too.
const std::vector<std::string_view>& RequiredFields(PromoFeed feed) {
    static const std::vector<std::string_view> banner = {"ButtonURL", "ImageURL", "BundleName"};
    static const std::vector<std::string_view> crossLinks = {"AppName",    "BundleName", "PromoText",
                                                             "ButtonText", "ButtonURL",  "ImageURL"};
    static const std::vector<std::string_view> push = {"AppName",  "PromoText", "ButtonText", "ButtonURL",
                                                       "ImageURL", "Id",        "ShowCount"};
    static const std::vector<std::string_view> houseAds = {"Format",    "AppName",  "Text",
                                                           "ButtonURL", "ImageURL", "BundleName"};
    switch (feed) {
        case PromoFeed::Banner: return banner;
        case PromoFeed::CrossLinks: return crossLinks;
        case PromoFeed::Push: return push;
        case PromoFeed::HouseAds: return houseAds;
    }
    // Reached only for a value outside the four enumerators; the switch has no default case.
    return banner;
}

const char* FileStem(PromoFeed feed) {
    switch (feed) {
        case PromoFeed::Banner: return "banner";
        case PromoFeed::CrossLinks: return "crosslinks";
        case PromoFeed::Push: return "push";
        case PromoFeed::HouseAds: return "houseads";
    }
    return "banner";
}

bool IsAllowedAddress(std::string_view url) {
    // Web addresses and the store schemes the app opens.
    for (const std::string_view scheme : {"http://", "https://", "market://", "itms-apps://", "itms://"}) {
        if (url.starts_with(scheme) && url.size() > scheme.size()) return true;
    }
    return false;
}

bool IsDecimal(std::string_view text) {
    std::string_view digits = text;
    if (!digits.empty() && digits.front() == '-') digits.remove_prefix(1);
    // Nine digits at most keep the value within 32 bits (999999999 is the largest). One leading
    // minus is allowed, so "-12" passes, while "-", "+5" and an empty text fail.
    return !digits.empty() && digits.size() <= 9 &&
           std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// Expects raw text: an entity already in it is escaped again, "&amp;" becoming "&amp;amp;". Field
// values are raw because expat has resolved their entities.
void AppendEscaped(std::string& out, std::string_view text) {
    for (const char c : text) {
        switch (c) {
            case '&': out += "&amp;"; break;
            case '<': out += "&lt;"; break;
            case '>': out += "&gt;"; break;
            case '"': out += "&quot;"; break;
            case '\'': out += "&apos;"; break;
            default: out += c;
        }
    }
}

bool MatchesNameChars(std::string_view value, std::size_t longest) {
    if (value.empty() || value.size() > longest) return false;
    // Explicit ranges keep the test independent of the locale and refuse every non-ASCII byte. A
    // slash is not in the set, so an accepted name is a single path component.
    return std::all_of(value.begin(), value.end(), [](char c) {
        return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '.' || c == '_' ||
               c == '-';
    });
}

// Collects list, item and field elements; anything deeper or mixed is an error.
struct ParseState {
    PromoList list;
    // Number of open elements: 1 inside the list, 2 inside an item, 3 inside a field.
    int depth = 0;
    // Text of the field now open, gathered by OnText and emptied when the next field starts.
    std::string text;
    std::string error;
    bool hasRoot = false;
};

// Expat calls this for every start tag, with the ParseState that ParsePromoFeed registered as
// data. Attributes are ignored.
void OnStart(void* data, const XML_Char* name, const XML_Char**) {
    auto& state = *static_cast<ParseState*>(data);
    ++state.depth;
    if (state.depth == 1) {
        state.list.element = name;
        state.hasRoot = true;
    } else if (state.depth == 2) {
        state.list.items.push_back({name, {}});
    } else if (state.depth == 3) {
        state.text.clear();
    } else if (state.error.empty()) {
        // Parsing goes on after this, and only the first such error is kept; ParsePromoFeed looks
        // at it once expat has finished.
        state.error = std::string("element nested too deep: ") + name;
    }
}

void OnEnd(void* data, const XML_Char* name) {
    auto& state = *static_cast<ParseState*>(data);
    // A field is stored at its end tag, when its text is complete. The item exists by then,
    // because depth 3 is reached only inside an element that OnStart added at depth 2.
    if (state.depth == 3) state.list.items.back().fields.emplace_back(name, state.text);
    --state.depth;
}

void OnText(void* data, const XML_Char* text, int length) {
    auto& state = *static_cast<ParseState*>(data);
    // Expat may deliver one text in several pieces, none of them null-terminated, hence appending
    // by length. Text outside a field, such as the indentation between items, is dropped.
    if (state.depth == 3) state.text.append(text, static_cast<std::size_t>(length));
}

std::optional<std::string> ReadFile(const std::filesystem::path& path) {
    std::ifstream file(path, std::ios::binary);
    // Only a file that cannot be opened gives nullopt; an empty one gives an empty string, which
    // the XML parser then reports as a fault.
    if (!file) return std::nullopt;
    std::ostringstream bytes;
    bytes << file.rdbuf();
    return bytes.str();
}

}  // namespace

std::string XmlEscaped(std::string_view text) {
    std::string out;
    AppendEscaped(out, text);
    return out;
}

std::string PromoItem::Field(std::string_view name) const {
    for (const auto& [key, value] : fields) {
        // The first field of that name wins. A missing field and an empty one both give an empty
        // string, so ParsePromoFeed searches the fields itself to test presence.
        if (key == name) return value;
    }
    return {};
}

PromoParse ParsePromoFeed(PromoFeed feed, std::string_view xml) {
    ParseState state;
    // The encoding given here overrides the one in the file's own declaration.
    XML_Parser parser = XML_ParserCreate("UTF-8");
    XML_SetUserData(parser, &state);
    XML_SetElementHandler(parser, OnStart, OnEnd);
    XML_SetCharacterDataHandler(parser, OnText);
    // The whole text goes in as one final piece, so a document cut off halfway is an error.
    const bool parsed = XML_Parse(parser, xml.data(), static_cast<int>(xml.size()), XML_TRUE) == XML_STATUS_OK;
    // Error text and line number must be read before the parser is freed.
    std::string parserError = parsed ? "" : XML_ErrorString(XML_GetErrorCode(parser));
    const auto line = XML_GetCurrentLineNumber(parser);
    XML_ParserFree(parser);
    if (!parsed) return {std::nullopt, "line " + std::to_string(line) + ": " + parserError};
    if (!state.error.empty()) return {std::nullopt, state.error};
    if (!state.hasRoot) return {std::nullopt, "no list element"};
    for (std::size_t k = 0; k < state.list.items.size(); ++k) {
        const PromoItem& item = state.list.items[k];
        // Items are counted from 1 in messages. A list without items skips these checks and is
        // accepted.
        const std::string where = "item " + std::to_string(k + 1) + ": ";
        for (const std::string_view field : RequiredFields(feed)) {
            const bool present =
                std::any_of(item.fields.begin(), item.fields.end(), [&](const auto& f) { return f.first == field; });
            if (!present) return {std::nullopt, where + "missing " + std::string(field)};
        }
        for (const auto& [name, value] : item.fields) {
            // An empty address fails here, whereas other required fields may be empty.
            if ((name == "ButtonURL" || name == "ImageURL") && !IsAllowedAddress(value)) {
                return {std::nullopt, where + name + " is not an http, https or store address"};
            }
        }
        if (feed == PromoFeed::Push && !IsDecimal(item.Field("ShowCount")))
            return {std::nullopt, where + "ShowCount is not a decimal integer"};
        if (feed == PromoFeed::HouseAds) {
            const std::string format = item.Field("Format");
            if (format != "Banner" && format != "Interstitial" && format != "RewardVideo")
                return {std::nullopt, where + "Format is not Banner, Interstitial or RewardVideo"};
        }
    }
    return {std::move(state.list), {}};
}

std::string RenderPromoFeed(const PromoList& list, std::string_view requesterBundle) {
    std::string out = R"(<?xml version="1.0" encoding="utf-8"?>)";
    std::string body;
    for (const PromoItem& item : list.items) {
        // Without a requester bundle nothing is filtered. The emptiness test matters because push
        // items need no BundleName: their empty result would otherwise equal an empty requester
        // and drop them.
        if (!requesterBundle.empty() && item.Field("BundleName") == requesterBundle) continue;
        body += "<" + item.element + ">";
        for (const auto& [name, value] : item.fields) {
            body += "<" + name + ">";
            // Parsing resolved the entities, so values are escaped again; element names come from
            // parsed XML and are written as they are.
            AppendEscaped(body, value);
            body += "</" + name + ">";
        }
        body += "</" + item.element + ">";
    }
    // With no items, or when each belongs to the requester, the list element is self-closing,
    // "<Items/>" for a default PromoList.
    if (body.empty()) return out + "<" + list.element + "/>";
    return out + "<" + list.element + ">" + body + "</" + list.element + ">";
}

std::string AcceptedLanguage(std::string_view value) {
    // Exact, case-sensitive match: "German" is kept, "german" becomes "Unknown". As "Unknown" is
    // itself in the list, it can have a feed file of its own.
    const bool known = std::find(languages.begin(), languages.end(), value) != languages.end();
    return known ? std::string(value) : "Unknown";
}

std::string AcceptedPlatform(std::string_view value) {
    return value == "iOS" || value == "Android" ? std::string(value) : "Unknown";
}

bool IsBundleName(std::string_view value) {
    return MatchesNameChars(value, 128);
}
bool IsPromoImageName(std::string_view value) {
    return MatchesNameChars(value, 64);
}

PromoFeeds::PromoFeeds(const std::filesystem::path& dataDir) {
    const std::filesystem::path folder = dataDir / "promo";
    for (const PromoFeed feed : {PromoFeed::Banner, PromoFeed::CrossLinks, PromoFeed::Push, PromoFeed::HouseAds}) {
        // The default file, then one per whitelisted language: the file names are a fixed set.
        std::vector<std::string> suffixes = {""};
        for (const std::string_view language : languages) suffixes.emplace_back(language);
        for (const std::string& language : suffixes) {
            // Gives "banner.xml" for the default and "banner.German.xml" for a language.
            const std::string fileName =
                std::string(FileStem(feed)) + (language.empty() ? "" : "." + language) + ".xml";
            const auto text = ReadFile(folder / fileName);
            // A file that cannot be opened is not a problem to report; Document falls back to the
            // feed's default list.
            if (!text) continue;
            PromoParse parse = ParsePromoFeed(feed, *text);
            if (!parse.list) {
                problems_.push_back("promo/" + fileName + ": " + parse.error);
                LogError("promo: promo/{} is served as an empty list: {}", fileName, parse.error);
                // The empty entry makes Document find this language and serve no items; without
                // it, the default list would be served in its place.
                lists_[{feed, language}] = PromoList{};
                continue;
            }
            lists_[{feed, language}] = std::move(*parse.list);
        }
    }
    std::error_code error;
    // With the error code, a missing img folder gives an empty loop instead of an exception that
    // would stop the start.
    for (const auto& entry : std::filesystem::directory_iterator(folder / "img", error)) {
        const std::string name = entry.path().filename().string();
        // Only names and paths are kept; Image reads the bytes at each call.
        if (entry.is_regular_file() && IsPromoImageName(name)) images_.emplace(name, entry.path());
    }
}

std::string PromoFeeds::Document(PromoFeed feed, const std::string& language, std::string_view requesterBundle) const {
    // The requested language first, then the default file, then an empty list.
    auto found = lists_.find({feed, language});
    if (found == lists_.end()) found = lists_.find({feed, ""});
    if (found == lists_.end()) return RenderPromoFeed(PromoList{}, requesterBundle);
    return RenderPromoFeed(found->second, requesterBundle);
}

const PromoList& PromoFeeds::DefaultList(PromoFeed feed) const {
    // Static, so that the returned reference outlives the call.
    static const PromoList empty;
    const auto found = lists_.find({feed, ""});
    return found == lists_.end() ? empty : found->second;
}

std::optional<std::string> PromoFeeds::Image(std::string_view name) const {
    // The name serves only as a lookup key and the path comes from the map, so a request cannot
    // reach a file that was not listed at start. A listed file that can no longer be opened gives
    // nullopt as well.
    const auto found = images_.find(name);
    if (found == images_.end()) return std::nullopt;
    return ReadFile(found->second);
}

}  // namespace LettrixServer
