// The cross-promotion feeds: item files from the data folder, checked when loaded, served as the
// exact document shape the app reads, and the whitelists for the values its requests carry.
#pragma once
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace LettrixServer {

// HouseAds: our own ad network's ads (the maker's other games) for the app's ad layer.
enum class PromoFeed { Banner, CrossLinks, Push, HouseAds };

struct PromoItem {
    std::string element;                                      // the item's element name
    std::vector<std::pair<std::string, std::string>> fields;  // name, text; in file order
    std::string Field(std::string_view name) const;
};

struct PromoList {
    std::string element = "Items";  // the list element's name
    std::vector<PromoItem> items;
};

// Parses and checks one feed file's text; an error text names what is wrong.
struct PromoParse {
    std::optional<PromoList> list;
    std::string error;
};
PromoParse ParsePromoFeed(PromoFeed feed, std::string_view xml);

// The document: declaration, then at once the list element, items without the requester's own bundle.
std::string RenderPromoFeed(const PromoList& list, std::string_view requesterBundle);

// Text with & < > " ' escaped, for XML and HTML alike.
std::string XmlEscaped(std::string_view text);

// The app's language names; anything else is "Unknown".
std::string AcceptedLanguage(std::string_view value);
// "iOS", "Android" or "Unknown".
std::string AcceptedPlatform(std::string_view value);
bool IsBundleName(std::string_view value);      // [A-Za-z0-9._-]{1,128}
bool IsPromoImageName(std::string_view value);  // [A-Za-z0-9._-]{1,64}

class PromoFeeds {
public:
    // Loads promo/*.xml (houseads.xml among them) and lists promo/img/ below dataDir; faulty
    // files are logged and served empty.
    explicit PromoFeeds(const std::filesystem::path& dataDir);

    std::string Document(PromoFeed feed, const std::string& language, std::string_view requesterBundle) const;
    // The bytes of promo/img/<name>, when name is in the list made at start.
    std::optional<std::string> Image(std::string_view name) const;
    // Every problem found while loading; empty when all files are sound (`check-promo`).
    const std::vector<std::string>& Problems() const { return problems_; }
    // The default file's items of a feed (the maker's games page lists the cross-links).
    const PromoList& DefaultList(PromoFeed feed) const;

private:
    std::map<std::pair<PromoFeed, std::string>, PromoList> lists_;  // language "" = the default file
    std::map<std::string, std::filesystem::path, std::less<>> images_;
    std::vector<std::string> problems_;
};

}  // namespace LettrixServer
