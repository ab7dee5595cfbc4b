/*
 * Holds the module's shared state and works out who is asking the promo server: language, platform
 * and bundle identifier. Main::Apply copies a settings record in and derives the identity from it;
 * the feed addresses are later built from these fields. The language comes from the process's
 * locale variables and is read once, either by Apply or by the first feed address.
 */
#include "promo/Main.h"

#include "promo/CrossPromoSettingsSO.h"

#include "platform/Log.h"

#include <array>
#include <cstdlib>
#include <utility>

namespace Crosspromo {
namespace {

// ISO 639 codes of the languages the feeds know by name.
constexpr std::array<std::pair<std::string_view, std::string_view>, 44> languageCodes = {{
    {"af", "Afrikaans"},     {"ar", "Arabic"},        {"eu", "Basque"},        {"be", "Belarusian"},
    {"bg", "Bulgarian"},     {"ca", "Catalan"},       {"cs", "Czech"},         {"da", "Danish"},
    {"nl", "Dutch"},         {"en", "English"},       {"et", "Estonian"},      {"fo", "Faroese"},
    {"fi", "Finnish"},       {"fr", "French"},        {"de", "German"},        {"el", "Greek"},
    {"he", "Hebrew"},        {"hu", "Hungarian"},     {"is", "Icelandic"},     {"id", "Indonesian"},
    {"it", "Italian"},       {"ja", "Japanese"},      {"ko", "Korean"},        {"lv", "Latvian"},
    {"lt", "Lithuanian"},    {"nb", "Norwegian"},     {"nn", "Norwegian"},     {"no", "Norwegian"},
    {"pl", "Polish"},        {"pt", "Portuguese"},    {"ro", "Romanian"},      {"ru", "Russian"},
    {"sh", "SerboCroatian"}, {"sr", "SerboCroatian"}, {"hr", "SerboCroatian"}, {"bs", "SerboCroatian"},
    {"sk", "Slovak"},        {"sl", "Slovenian"},     {"es", "Spanish"},       {"sv", "Swedish"},
    {"th", "Thai"},          {"tr", "Turkish"},       {"uk", "Ukrainian"},     {"vi", "Vietnamese"},
}};

}  // namespace

// Cuts the encoding and modifier off first, then the region: "pt_BR.UTF-8" gives "pt_BR", then
// "pt", then "Portuguese". The comparison is exact, so "C", "PT" or a hyphenated "pt-BR" gives
// "Unknown".
std::string LanguageOfLocale(std::string_view locale) {
    const std::string_view name = locale.substr(0, locale.find_first_of(".@"));
    const std::string_view code = name.substr(0, name.find('_'));
    // Chinese is handled before the table because its name depends on the region: "zh_TW" gives
    // "ChineseTraditional", while a bare "zh" gives "Chinese".
    if (code == "zh") {
        // The size is tested because substr throws when the start lies past the end, as it would
        // for "zh" with its two characters.
        const std::string_view region = name.size() > 3 ? name.substr(3) : std::string_view{};
        if (region == "CN" || region == "SG") return "ChineseSimplified";
        if (region == "TW" || region == "HK" || region == "MO") return "ChineseTraditional";
        return "Chinese";
    }
    for (const auto& [iso, language] : languageCodes) {
        if (iso == code) return std::string(language);
    }
    return "Unknown";
}

std::string SystemLanguageName() {
    for (const char* variable : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* value = std::getenv(variable);
        // An empty variable counts as unset. The first one with a value decides, even if its
        // language is not known: LC_ALL=C gives "Unknown" whatever LANG says.
        if (value != nullptr && *value != '\0') return LanguageOfLocale(value);
    }
    return "Unknown";
}

bool IsIPhoneClassDevice() {
    return false;
}

void Main::EnsureLanguage() {
    // Empty means not read yet. SystemLanguageName returns at least "Unknown", so the variables
    // are looked at once, until Reset.
    if (systemLanguage.empty()) systemLanguage = SystemLanguageName();
}

void Main::Apply(const CrossPromoSettingsSO& settings) {
    EnsureLanguage();
    // Set before the Debugger lines below, so that they already follow the new setting.
    debugOn = settings.debugOn;
    enabled = settings.crossPromoEnabled;
    facebookButton = settings.facebookButton;
    twitterButton = settings.twitterButton;
    facebookLink = settings.facebookLink;
    twitterLink = settings.twitterLink;
    useEscapeBtn = settings.useEscapeBtn;
    // A record without a server leaves the address that is already in place, by default the local
    // one.
    if (!settings.serverURL.empty()) ServerURL = settings.serverURL;
    // IsIPhoneClassDevice is false in this build, so a desktop presents itself as Android and
    // takes its identifier from the first branch below.
    platform = IsIPhoneClassDevice() ? Platform::iOS : Platform::Android;
    Debugger::Log("Platform detected:" + std::string(NameOf(platform)));
    if (platform == Platform::Android)
        bundleId = settings.desktopBundleId.empty() ? settings.androidBundleId : settings.desktopBundleId;
    else if (platform == Platform::iOS) bundleId = settings.iosBundleId;
    else bundleId.clear();
    Debugger::Log("BundleId selected:" + bundleId);
}

// Pointers are dropped, not destroyed, since the screen's objects are not owned here. The kept
// pictures and the shipped settings record live elsewhere and are not touched; ForgetPictures
// clears the former.
void Main::Reset() {
    ServerURL = "http://127.0.0.1:8284/";
    bundleId.clear();
    platform = Platform::Android;
    systemLanguage.clear();
    ShowedInThisLaunch = false;
    isAppStartReported = false;
    enabled = true;
    debugOn = false;
    facebookButton = twitterButton = true;
    facebookLink.clear();
    twitterLink.clear();
    useEscapeBtn = false;
    CrosslinksVertical = CrosslinksHorizontal = nullptr;
    ZentrikCoin = nullptr;
    ZentrikCoinScreenPosition = {};
}

void Debugger::Log(std::string_view text) {
    if (Main::debugOn) ::Platform::Log::Info(text);
}

}  // namespace Crosspromo
