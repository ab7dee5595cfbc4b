/*
 * Decides whether a push campaign may come up, from a count and a time kept per campaign id in the
 * settings store. isPassibleToShow is the entry: it reads the count, asks IsTimeToShow about the
 * gap and, on a yes, lets MarkAsShowed write both values back. The time is stored as text, so
 * FormatShowTime and ParseShowTime must keep to the same layout.
 */
#include "promo/PushCampaignRules.h"

#include "promo/Main.h"

#include "engine/Utf.h"

#include "platform/SettingsStore.h"

#include <cmath>
#include <cstdio>

namespace Crosspromo {

std::string FormatShowTime(const std::tm& time) {
    char text[64];
    std::snprintf(text, sizeof text, "%02d.%02d.%04d %d:%02d:%02d", time.tm_mday, time.tm_mon + 1, time.tm_year + 1900,
                  time.tm_hour, time.tm_min, time.tm_sec);
    return text;
}

std::optional<std::tm> ParseShowTime(const std::string& text) {
    std::tm time{};
    int consumed = 0;
    const int fields = std::sscanf(text.c_str(), "%d.%d.%d %d:%d:%d%n", &time.tm_mday, &time.tm_mon, &time.tm_year,
                                   &time.tm_hour, &time.tm_min, &time.tm_sec, &consumed);
    // %n is not counted among the six fields; it gives the length read, so text after the seconds
    // is refused too.
    if (fields != 6 || static_cast<std::size_t>(consumed) != text.size()) return std::nullopt;
    time.tm_mon -= 1;
    time.tm_year -= 1900;
    // Minus one leaves it to mktime to work out whether daylight saving applies.
    time.tm_isdst = -1;
    return time;
}

bool IsTimeToShow(const PushCampaign& campaign, const ::Platform::SettingsStore& settings, const std::tm& now) {
    const std::string stored = LettrixGame::Utf16ToUtf8(settings.GetString("ShowTime" + campaign.PushCampaignId));
    if (stored.empty()) return true;
    // A time that cannot be read back counts as long ago: the campaign is not held back for ever.
    auto last = ParseShowTime(stored);
    // A copy, because mktime normalises the struct it is given.
    std::tm current = now;
    current.tm_isdst = -1;
    if (last) {
        const double days = std::difftime(std::mktime(&current), std::mktime(&*last)) / 86400.0;
        // 47 hours is 1.96 days, floored to 1 and held back; 48 hours gives 2 and passes.
        if (std::floor(days) <= 1) {
            Debugger::Log("Кампания " + campaign.AppName + " не будет показана в этот раз");
            return false;
        }
    }
    return true;
}

void MarkAsShowed(const PushCampaign& campaign, ::Platform::SettingsStore& settings, const std::tm& now) {
    const int shown = settings.GetInt("Count" + campaign.PushCampaignId, 0) + 1;
    settings.SetInt("Count" + campaign.PushCampaignId, shown);
    settings.SetString("ShowTime" + campaign.PushCampaignId,
                       LettrixGame::Utf8ToUtf16(FormatShowTime(now)).value_or(u""));
    Debugger::Log("Сохраняю что кампания " + campaign.AppName + " была показана " + std::to_string(shown) + " раз");
}

// A yes has already been counted, so ask only when the campaign will really be shown. With a
// ShowCount of 3 and 2 stored, the call passes and stores 3; the next finds 3 < 3 false.
bool isPassibleToShow(const PushCampaign& campaign, ::Platform::SettingsStore& settings, const std::tm& now) {
    const int shown = settings.GetInt("Count" + campaign.PushCampaignId, 0);
    const bool isTime = IsTimeToShow(campaign, settings, now);
    if (shown < campaign.ShowCount && isTime) {
        MarkAsShowed(campaign, settings, now);
        return true;
    }
    return false;
}

}  // namespace Crosspromo
