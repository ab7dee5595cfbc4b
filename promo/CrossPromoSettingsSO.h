// The cross-promotion's settings record, one per app, shipped as content/crosspromo.conf and
// copied into the module's state when the module starts.
#pragma once
#include <string>
#include <string_view>

namespace Crosspromo {

struct CrossPromoSettingsSO {
    bool crossPromoEnabled = true;
    bool debugOn = false;
    std::string androidBundleId;
    std::string iosBundleId;
    // The desktop build's own identifier; where it is set it stands in for the Android one, so
    // the promo server tells the desktop app apart from the phone app.
    std::string desktopBundleId;
    bool facebookButton = true;
    std::string facebookLink = "https://www.facebook.com/";
    bool twitterButton = true;
    std::string twitterLink = "https://twitter.com/";
    bool useEscapeBtn = false;
    // The promo server's base address ending in "/"; empty: the game server's web address.
    std::string serverURL;
};

// "key = value" lines, "#" starts a comment; booleans are "true" or "false", links http(s)
// only. A line the record cannot use is skipped with a log line and the default stays.
CrossPromoSettingsSO ParseCrossPromoSettings(std::string_view text);

// content/crosspromo.conf, read once per process; the defaults when it cannot be read.
const CrossPromoSettingsSO& ShippedCrossPromoSettings();

}  // namespace Crosspromo
