// When a push campaign may be shown: at most its ShowCount times in all, and never twice within
// two whole days. The count and the last showing are kept in the stored settings under
// "Count" + id and "ShowTime" + id.
#pragma once
#include "promo/PromoTypes.h"

#include <ctime>
#include <optional>
#include <string>

namespace Platform {
class SettingsStore;
}

namespace Crosspromo {

// The culture's general date-and-time form the showing time is written in ("24.12.2026 19:05:07").
std::string FormatShowTime(const std::tm& time);
std::optional<std::tm> ParseShowTime(const std::string& text);

// True when at least two whole days have passed since the last showing (or there was none).
bool IsTimeToShow(const PushCampaign& campaign, const ::Platform::SettingsStore& settings, const std::tm& now);
// Counts one more showing, now.
void MarkAsShowed(const PushCampaign& campaign, ::Platform::SettingsStore& settings, const std::tm& now);
// True when the campaign may be shown now; it is then counted as shown.
bool isPassibleToShow(const PushCampaign& campaign, ::Platform::SettingsStore& settings, const std::tm& now);

}  // namespace Crosspromo
