// The three feeds' documents into records. A document has the list element as its second
// top-level node (the first being the declaration); each child of it is one item, whose fields
// are the child elements of those exact names. An item that lacks a field, or a "ShowCount"
// that is not a decimal integer, makes the whole reply unusable: nullopt.
#pragma once
#include "platform/XmlDocument.h"
#include "promo/PromoTypes.h"

#include <optional>
#include <vector>

namespace Crosspromo {

struct XMLParser {
    // The last item; all fields empty with no items.
    static std::optional<Banner> ParseBannerXML(const ::Platform::XmlDocument& document);
    static std::optional<std::vector<CrossLink>> ParseCrossLinksXML(const ::Platform::XmlDocument& document);
    static std::optional<std::vector<PushCampaign>> ParsePushCampaignXML(const ::Platform::XmlDocument& document);
};

}  // namespace Crosspromo
