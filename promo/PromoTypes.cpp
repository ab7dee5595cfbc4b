/*
 * Gives platforms and report types their text names; the platform's name goes into the feed
 * address as it stands, so changing it changes what the server receives.
 */
#include "promo/PromoTypes.h"

namespace Crosspromo {

std::string_view NameOf(Platform platform) {
    switch (platform) {
        case Platform::iOS: return "iOS";
        case Platform::Android: return "Android";
        case Platform::Unknown: break;
    }
    return "Unknown";
}

std::string_view NameOf(ReportType type) {
    // There is no default branch, so compilers can warn when a new type lacks a name.
    switch (type) {
        case ReportType::PushShow: return "PushShow";
        case ReportType::PushTransition: return "PushTransition";
        case ReportType::AppStart: return "AppStart";
        case ReportType::CrosspromoTransition: return "CrosspromoTransition";
        case ReportType::AppInstall: return "AppInstall";
        case ReportType::BannerTransition: return "BannerTransition";
    }
    return "AppStart";
}

}  // namespace Crosspromo
