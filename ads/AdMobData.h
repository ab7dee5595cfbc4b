// The advertising settings, one record per run, read from the shipped resource
// "adMobSerializedData": "key = value" lines, the arrays as comma-separated lists.
#pragma once
#include <string>
#include <string_view>
#include <vector>

namespace AdMobWrapper {

struct AdMobData {
    bool Enabled = true;
    bool TestMode = false;
    std::string rating;  // maximum content rating: "G", "PG", "T" or "MA"; empty for none
    bool childContent = false;
    std::vector<std::string> AndroidRewardVideoId{""}, iOSRewardVideoId{""};
    std::vector<std::string> AndroidBannersId{""}, iOSBannersId{""};
    std::vector<std::string> AndroidInterstitialId{""}, iOSInterstitialId{""};
    std::vector<std::string> appId{""};
    // Where our own network's ads come from: the base address of a lettrix-server HTTP side
    // ("/ads/feed.xml" there); empty: the game server's web address.
    std::string houseAdServer;
};

// Unknown keys and values the record cannot use are skipped with a log line.
AdMobData ParseAdMobData(std::string_view text);

}  // namespace AdMobWrapper
