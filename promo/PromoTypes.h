// The cross-promotion's enumerations and the records its three feeds fill.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

namespace Crosspromo {

enum class Platform { iOS = 0, Android = 1, Unknown = 2 };

enum class ReportType {
    PushShow = 0,
    PushTransition = 1,
    AppStart = 2,
    CrosspromoTransition = 3,
    AppInstall = 4,  // never sent
    BannerTransition = 5,
};

// The member names, as they appear in every request address.
std::string_view NameOf(Platform platform);
std::string_view NameOf(ReportType type);

struct Banner {
    std::string ButtonURL, ImageURL, BundleName;
};

struct CrossLink {
    std::string AppName, BundleName, PromoText, ButtonText, ButtonURL, ImageURL;
};

struct PushCampaign {
    std::string PushCampaignId, AppName, PromoText, ButtonText, ButtonURL, ImageURL;
    std::int32_t ShowCount = 0;
};

}  // namespace Crosspromo
