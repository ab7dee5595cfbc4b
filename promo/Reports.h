// The reports to the promo server: GET requests sent and not waited for, whose reply is ignored.
#pragma once
#include <string>
#include <string_view>

namespace Platform {
class World;
}

namespace Crosspromo {

struct Reports {
    static void ReportApplicationStarted(::Platform::World& world);
    static void ReportPushMessageShowed(::Platform::World& world, std::string_view PushCampaignId);
    static void ReportPushMessageTransition(::Platform::World& world, std::string_view PushCampaignId);
    static void ReportCrossLnikTransition(::Platform::World& world, std::string_view TargetBundleName);
    static void ReportBannerTransition(::Platform::World& world, std::string_view TargetBundleName);
};

// A value as it goes into a request address: names of letters, digits, ".", "_" and "-" as they
// are; any other byte percent-escaped, so a value from a feed cannot add keys of its own.
std::string QueryValue(std::string_view value);

}  // namespace Crosspromo
