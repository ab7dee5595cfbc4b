#include "promo/CrossPromoSettingsSO.h"

#include "engine/ContentFiles.h"

#include "platform/Log.h"

namespace Crosspromo {
namespace {

std::string_view Trim(std::string_view text) {
    const auto first = text.find_first_not_of(" \t\r");
    if (first == std::string_view::npos) return {};
    const auto last = text.find_last_not_of(" \t\r");
    return text.substr(first, last - first + 1);
}

bool IsWebLink(std::string_view value) {
    const bool hasScheme = value.starts_with("https://") || value.starts_with("http://");
    return hasScheme && value.find_first_of(" \t\"'<>") == std::string_view::npos;
}

bool IsIdentifier(std::string_view value) {
    for (const char c : value) {
        const bool isNameChar = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                                c == '.' || c == '_' || c == '-';
        if (!isNameChar) return false;
    }
    return value.size() <= 128;
}

void Skip(std::string_view key, std::string_view why) {
    ::Platform::Log::Warning("crosspromo.conf: " + std::string(key) + " " + std::string(why) + "; the default stays");
}

}  // namespace

CrossPromoSettingsSO ParseCrossPromoSettings(std::string_view text) {
    CrossPromoSettingsSO settings;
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
    while (!text.empty()) {
        const auto end = text.find('\n');
        const std::string_view line = Trim(text.substr(0, end));
        text = end == std::string_view::npos ? std::string_view{} : text.substr(end + 1);
        if (line.empty() || line.front() == '#') continue;
        const auto equals = line.find('=');
        if (equals == std::string_view::npos) {
            ::Platform::Log::Warning("crosspromo.conf: a line without '=' is skipped");
            continue;
        }
        const std::string_view key = Trim(line.substr(0, equals));
        const std::string_view value = Trim(line.substr(equals + 1));
        bool isKnown = false;
        for (const auto& [name, flag] : flags) {
            if (key != name) continue;
            isKnown = true;
            if (value == "true" || value == "false") *flag = value == "true";
            else Skip(key, "is neither true nor false");
        }
        for (const auto& [name, identifier] : identifiers) {
            if (key != name) continue;
            isKnown = true;
            if (IsIdentifier(value)) *identifier = std::string(value);
            else Skip(key, "is not a bundle identifier");
        }
        for (const auto& [name, link] : links) {
            if (key != name) continue;
            isKnown = true;
            if (IsWebLink(value)) *link = std::string(value);
            else Skip(key, "is not an http(s) link");
        }
        if (!isKnown) ::Platform::Log::Warning("crosspromo.conf: unknown key " + std::string(key));
    }
    if (!settings.serverURL.empty() && !settings.serverURL.ends_with('/')) settings.serverURL += '/';
    return settings;
}

const CrossPromoSettingsSO& ShippedCrossPromoSettings() {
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
