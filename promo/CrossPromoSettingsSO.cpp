/*
 * Turns the text of crosspromo.conf into a settings record. ParseCrossPromoSettings starts from
 * the record's defaults and overwrites a field only when its line passes the check for that kind
 * of value: flag, identifier or link. ShippedCrossPromoSettings reads the shipped file through it
 * once and hands out the same record from then on.
 */
#include "promo/CrossPromoSettingsSO.h"

#include "engine/ContentFiles.h"

#include "platform/Log.h"
#include "platform/SettingLines.h"

namespace Crosspromo {
namespace {

// Bundle identifiers go into the feed address unescaped, so only characters that need no escaping
// pass. An empty value passes too and means that no identifier is set; 128 characters are
// accepted, 129 are not.
bool IsIdentifier(std::string_view value) {
    for (const char c : value) {
        const bool isNameChar = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                                c == '.' || c == '_' || c == '-';
        if (!isNameChar) return false;
    }
    return value.size() <= 128;
}

// Only logs. The field keeps its value because the caller does not write to it.
void Skip(std::string_view key, std::string_view why) {
    ::Platform::Log::Warning("crosspromo.conf: " + std::string(key) + " " + std::string(why) + "; the default stays");
}

}  // namespace

CrossPromoSettingsSO ParseCrossPromoSettings(std::string_view text) {
    CrossPromoSettingsSO settings;
    // Each table pairs a key with the field it fills, and the table decides which check applies. A
    // new setting needs a row here, or its line is reported as an unknown key. The pointers lead
    // into the local record and are used only before it is returned.
    const std::pair<std::string_view, bool*> flags[] = {{"crossPromoEnabled", &settings.crossPromoEnabled},
                                                        {"debugOn", &settings.debugOn},
                                                        {"facebookButton", &settings.facebookButton},
                                                        {"twitterButton", &settings.twitterButton},
                                                        {"useEscapeBtn", &settings.useEscapeBtn}};
    const std::pair<std::string_view, std::string*> identifiers[] = {{"androidBundleId", &settings.androidBundleId},
                                                                     {"iosBundleId", &settings.iosBundleId},
                                                                     {"desktopBundleId", &settings.desktopBundleId}};
    const std::pair<std::string_view, std::string*> links[] = {{"facebookLink", &settings.facebookLink},
                                                               {"twitterLink", &settings.twitterLink},
                                                               {"serverURL", &settings.serverURL}};
    ::Platform::ForEachSetting(text, "crosspromo.conf", [&](std::string_view key, std::string_view value) {
        bool isKnown = false;
        for (const auto& [name, flag] : flags) {
            if (key != name) continue;
            isKnown = true;
            // The match is exact: "True", "1" or "yes" is skipped and logged.
            if (value == "true" || value == "false") *flag = value == "true";
            else Skip(key, "is neither true nor false");
        }
        for (const auto& [name, identifier] : identifiers) {
            if (key != name) continue;
            // Set before the value is checked, so a bad value of a known key gives its own warning
            // and not the unknown-key one as well.
            isKnown = true;
            if (IsIdentifier(value)) *identifier = std::string(value);
            else Skip(key, "is not a bundle identifier");
        }
        for (const auto& [name, link] : links) {
            if (key != name) continue;
            isKnown = true;
            if (::Platform::IsWebLink(value)) *link = std::string(value);
            else Skip(key, "is not an http(s) link");
        }
        if (!isKnown) ::Platform::Log::Warning("crosspromo.conf: unknown key " + std::string(key));
    });
    // FeedUrl appends the script name directly: an address ending in "promo" becomes "promo/",
    // giving "promo/BannerXMLOut.php" and not "promoBannerXMLOut.php". An empty address stays
    // empty, which Main::Apply takes as "keep the present server".
    if (!settings.serverURL.empty() && !settings.serverURL.ends_with('/')) settings.serverURL += '/';
    return settings;
}

const CrossPromoSettingsSO& ShippedCrossPromoSettings() {
    // Initialised by the first call, and by one thread only, as the language guarantees for a
    // local static. The defaults used after a failed read are kept just the same, so a file that
    // appears later is not picked up until a restart.
    static const CrossPromoSettingsSO settings = [] {
        const auto text = LettrixGame::ReadContentFile(LettrixGame::ContentPath("crosspromo.conf"));
        if (!text) {
            ::Platform::Log::Warning("content/crosspromo.conf cannot be read; the defaults are used");
            return CrossPromoSettingsSO{};
        }
        return ParseCrossPromoSettings(*text);
    }();
    return settings;
}

}  // namespace Crosspromo
