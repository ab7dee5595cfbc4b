/*
 * Builds each report as a GET address and hands it to the HTTP client. The public methods differ
 * only in report type, log prefix and the one extra key they may add; Send does the rest, taking
 * server, platform, language and bundle name from Main. QueryValue escapes the bundle name and the
 * extra value on their way in.
 */
#include "promo/Reports.h"

#include "promo/Main.h"

#include "platform/HttpClient.h"
#include "platform/World.h"

namespace Crosspromo {
namespace {

void Send(::Platform::World& world, ReportType type, std::string_view logPrefix, std::string_view extraKey = {},
          std::string_view extraValue = {}) {
    // Must come before systemLanguage is read into the address below.
    Main::EnsureLanguage();
    std::string url = Main::ServerURL + "ReportReceiver.php?platform=" + std::string(NameOf(Main::platform)) +
                      "&language=" + Main::systemLanguage + "&BundleName=" + QueryValue(Main::bundleId) +
                      "&ReportType=" + std::string(NameOf(type));
    // An empty key means no extra pair, as for the application start. Only the value is escaped,
    // so keys must be plain literals.
    if (!extraKey.empty()) url += "&" + std::string(extraKey) + "=" + QueryValue(extraValue);
    Debugger::Log(std::string(logPrefix) + url);
    // Without an HTTP client the report is just logged.
    if (::Platform::HttpClient* http = world.GetServices().http) http->Get(url);
}

}  // namespace

std::string QueryValue(std::string_view value) {
    static constexpr char hex[] = "0123456789ABCDEF";
    std::string out;
    // Works byte by byte, so a multi-byte UTF-8 character becomes several escapes; "a&b" comes out
    // as "a%26b".
    for (const char c : value) {
        const bool isPlain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' ||
                             c == '_' || c == '-';
        if (isPlain) {
            out += c;
        } else {
            // char may be signed: byte 0xD0 would turn negative and index outside the table.
            // Unsigned, it splits into 13 and 0, giving "%D0".
            const auto byte = static_cast<unsigned char>(c);
            out += '%';
            out += hex[byte >> 4];
            out += hex[byte & 15];
        }
    }
    return out;
}

void Reports::ReportApplicationStarted(::Platform::World& world) {
    Send(world, ReportType::AppStart, "Application Start Report URL:");
}

void Reports::ReportPushMessageShowed(::Platform::World& world, std::string_view PushCampaignId) {
    Send(world, ReportType::PushShow, "Push Message Show Report URL:", "PushCampaignId", PushCampaignId);
}

void Reports::ReportPushMessageTransition(::Platform::World& world, std::string_view PushCampaignId) {
    Send(world, ReportType::PushTransition, "Push Message Transition Report URL:", "PushCampaignId", PushCampaignId);
}

void Reports::ReportCrossLnikTransition(::Platform::World& world, std::string_view TargetBundleName) {
    Send(world, ReportType::CrosspromoTransition, "Cross Link Transition Report URL:", "TargetBundleName",
         TargetBundleName);
}

void Reports::ReportBannerTransition(::Platform::World& world, std::string_view TargetBundleName) {
    Send(world, ReportType::BannerTransition, "Banner Transition Report URL:", "TargetBundleName", TargetBundleName);
}

}  // namespace Crosspromo
