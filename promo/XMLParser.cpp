/*
 * Turns the banner, cross-link and push-campaign documents into records. Each parser takes the
 * same path: ListElement finds the list, Items picks out its elements, and ReadFields copies the
 * named children into a fresh record. One bad item discards the whole result, so callers get
 * either everything or nullopt. An empty list is not a failure: it gives an empty vector, or a
 * banner with empty fields.
 */
#include "promo/XMLParser.h"

#include <charconv>

namespace Crosspromo {
namespace {

// The items, or null when the document has no second top-level node.
const ::Platform::XmlNode* ListElement(const ::Platform::XmlDocument& document) {
    const std::vector<::Platform::XmlNode>& top = document.ChildNodes();
    // The pointer leads into the document, as do those from Items, so the document must outlive
    // them.
    return top.size() < 2 ? nullptr : &top[1];
}

std::vector<const ::Platform::XmlNode*> Items(const ::Platform::XmlNode& list) {
    std::vector<const ::Platform::XmlNode*> items;
    for (const ::Platform::XmlNode& child : list.children) {
        // Other kinds of node between the items are passed over, so they are not mistaken for
        // items with missing fields.
        if (child.kind == ::Platform::XmlNode::Kind::Element) items.push_back(&child);
    }
    return items;
}

// Reads the named fields in order into the targets; false when one is missing.
bool ReadFields(const ::Platform::XmlNode& item, std::initializer_list<std::pair<const char*, std::string*>> fields) {
    for (const auto& [name, target] : fields) {
        const ::Platform::XmlNode* field = item.ChildElement(name);
        // Targets before the missing field are already filled; the callers drop the whole record,
        // so a partly read one never gets out.
        if (field == nullptr) return false;
        *target = field->InnerText();
    }
    return true;
}

// The whole text must be a number that fits 32 bits: "+3" gives 3, while "", " 3", "3x" and
// "2147483648" give nullopt.
std::optional<std::int32_t> Decimal(std::string_view text) {
    std::int32_t value = 0;
    const char* first = text.data();
    const char* last = text.data() + text.size();
    // from_chars does not accept a leading plus, so it is stepped over here.
    if (!text.empty() && *first == '+') ++first;
    const auto [end, error] = std::from_chars(first, last, value);
    // The end check refuses trailing characters, which from_chars alone would leave unread without
    // an error.
    if (text.empty() || error != std::errc{} || end != last) return std::nullopt;
    return value;
}

}  // namespace

std::optional<Banner> XMLParser::ParseBannerXML(const ::Platform::XmlDocument& document) {
    const ::Platform::XmlNode* list = ListElement(document);
    if (list == nullptr) return std::nullopt;
    Banner banner;
    // Every item is read although the last one wins, so a faulty earlier item still rejects the
    // document.
    for (const ::Platform::XmlNode* item : Items(*list)) {
        Banner read;
        if (!ReadFields(
                *item,
                {{"ButtonURL", &read.ButtonURL}, {"ImageURL", &read.ImageURL}, {"BundleName", &read.BundleName}}))
            return std::nullopt;
        banner = std::move(read);
    }
    return banner;
}

std::optional<std::vector<CrossLink>> XMLParser::ParseCrossLinksXML(const ::Platform::XmlDocument& document) {
    const ::Platform::XmlNode* list = ListElement(document);
    if (list == nullptr) return std::nullopt;
    std::vector<CrossLink> links;
    // Links keep the order of the feed.
    for (const ::Platform::XmlNode* item : Items(*list)) {
        CrossLink link;
        if (!ReadFields(*item, {{"AppName", &link.AppName},
                                {"BundleName", &link.BundleName},
                                {"ButtonText", &link.ButtonText},
                                {"ButtonURL", &link.ButtonURL},
                                {"ImageURL", &link.ImageURL},
                                {"PromoText", &link.PromoText}}))
            return std::nullopt;
        links.push_back(std::move(link));
    }
    return links;
}

std::optional<std::vector<PushCampaign>> XMLParser::ParsePushCampaignXML(const ::Platform::XmlDocument& document) {
    const ::Platform::XmlNode* list = ListElement(document);
    if (list == nullptr) return std::nullopt;
    std::vector<PushCampaign> campaigns;
    // Feed order is kept and matters: PushCampaigns shows the first campaign its rules allow.
    for (const ::Platform::XmlNode* item : Items(*list)) {
        PushCampaign campaign;
        std::string showCount;
        if (!ReadFields(*item, {{"AppName", &campaign.AppName},
                                {"ButtonText", &campaign.ButtonText},
                                {"ButtonURL", &campaign.ButtonURL},
                                {"ImageURL", &campaign.ImageURL},
                                {"PromoText", &campaign.PromoText},
                                {"Id", &campaign.PushCampaignId},
                                {"ShowCount", &showCount}}))
            return std::nullopt;
        // ShowCount is read as text first, then converted. Zero or a negative number is accepted
        // here, and isPassibleToShow then never lets the campaign through, as its count starts at
        // 0.
        const auto count = Decimal(showCount);
        if (!count) return std::nullopt;
        campaign.ShowCount = *count;
        campaigns.push_back(std::move(campaign));
    }
    return campaigns;
}

}  // namespace Crosspromo
