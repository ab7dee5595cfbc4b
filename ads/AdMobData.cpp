/*
 * Turns the text of the settings resource into one record, starting from the record's defaults and
 * overwriting them key by key. Two tables pair key names with pointers into the record, so the
 * flags share one piece of code and the lists another. A value that fails its check leaves its
 * field as it was and is logged.
 */
#include "ads/AdMobData.h"

#include "platform/Log.h"
#include "platform/SettingLines.h"

namespace AdMobWrapper {
namespace {

// Splits at commas and trims each piece, keeping empty ones: "a, b," gives "a", "b" and "", and an
// empty value gives one empty entry, so the result has at least one element.
std::vector<std::string> List(std::string_view value) {
    std::vector<std::string> entries;
    while (true) {
        const auto comma = value.find(',');
        entries.emplace_back(Platform::TrimBlanks(value.substr(0, comma)));
        if (comma == std::string_view::npos) break;
        value = value.substr(comma + 1);
    }
    return entries;
}

void Warn(std::string_view key, std::string_view why) {
    Platform::Log::Warning("[ENG] adMobSerializedData: " + std::string(key) + " " + std::string(why));
}

}  // namespace

AdMobData ParseAdMobData(std::string_view text) {
    AdMobData data;
    const std::pair<std::string_view, bool*> flags[] = {
        {"Enabled", &data.Enabled}, {"TestMode", &data.TestMode}, {"childContent", &data.childContent}};
    const std::pair<std::string_view, std::vector<std::string>*> lists[] = {
        {"AndroidRewardVideoId", &data.AndroidRewardVideoId},
        {"iOSRewardVideoId", &data.iOSRewardVideoId},
        {"AndroidBannersId", &data.AndroidBannersId},
        {"iOSBannersId", &data.iOSBannersId},
        {"AndroidInterstitialId", &data.AndroidInterstitialId},
        {"iOSInterstitialId", &data.iOSInterstitialId},
        {"appId", &data.appId}};
    Platform::ForEachSetting(text, "adMobSerializedData", [&](std::string_view key, std::string_view value) {
        bool isKnown = false;
        for (const auto& [name, flag] : flags) {
            if (key != name) continue;
            isKnown = true;
            if (value == "true" || value == "false") *flag = value == "true";
            else Warn(key, "is neither true nor false");
        }
        for (const auto& [name, list] : lists) {
            if (key != name) continue;
            isKnown = true;
            *list = List(value);
        }
        if (key == "rating") {
            isKnown = true;
            if (value.empty() || value == "G" || value == "PG" || value == "T" || value == "MA")
                data.rating = std::string(value);
            else Warn(key, "is not G, PG, T or MA");
        } else if (key == "houseAdServer") {
            isKnown = true;
            // One closing slash is dropped because the network appends "/ads/feed.xml" to this
            // base; keeping it would give "//ads/feed.xml".
            if (Platform::IsWebLink(value))
                data.houseAdServer = std::string(value.ends_with('/') ? value.substr(0, value.size() - 1) : value);
            else Warn(key, "is not an http(s) address");
        }
        if (!isKnown) Warn(key, "is not a setting");
    });
    return data;
}

}  // namespace AdMobWrapper
