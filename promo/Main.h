// The cross-promotion module's process-wide state and its log, which writes only when the
// module's debugOn is set.
#pragma once
#include "promo/PromoTypes.h"

#include "platform/Geometry.h"

#include <string>
#include <string_view>

namespace Platform {
class GameObject;
}

namespace Crosspromo {

class Coin;
struct CrossPromoSettingsSO;

struct Main {
    static inline std::string ServerURL = "http://127.0.0.1:8284/";  // ends in "/"
    static inline std::string bundleId;
    static inline Platform platform = Platform::Android;
    static inline std::string systemLanguage;  // a language name; set when first used
    static inline bool ShowedInThisLaunch = false;
    static inline bool isAppStartReported = false;
    static inline bool enabled = true;
    static inline bool debugOn = false;
    static inline bool facebookButton = true, twitterButton = true;
    static inline std::string facebookLink, twitterLink;
    static inline bool useEscapeBtn = false;
    // The screen's objects: cleared by their components when they go.
    static inline ::Platform::GameObject* CrosslinksVertical = nullptr;
    static inline ::Platform::GameObject* CrosslinksHorizontal = nullptr;
    static inline Coin* ZentrikCoin = nullptr;
    static inline ::Platform::Vector2 ZentrikCoinScreenPosition;

    // Reads the system language the first time; later calls keep it.
    static void EnsureLanguage();
    // Copies the settings record in, detects platform and identity (Initialise's creation).
    static void Apply(const CrossPromoSettingsSO& settings);
    // Everything back to the state of a fresh process (tests).
    static void Reset();
};

// The module's log: a line only when Main::debugOn is set.
struct Debugger {
    static void Log(std::string_view text);
};

// The language name of a POSIX locale name ("ru_RU.UTF-8" gives "Russian"); "Unknown" for
// any other language.
std::string LanguageOfLocale(std::string_view locale);
// The language of the process's locale (LC_ALL, LC_MESSAGES, then LANG).
std::string SystemLanguageName();
// True on an iPhone-class device; a desktop is none.
bool IsIPhoneClassDevice();

}  // namespace Crosspromo
