// A message stays up for a while; a newer one restarts the time.
#include "game/MessageStrip.h"

#include "platform/GameObject.h"

namespace LettrixGame {

// Shows a text on the strip and hides it after showSeconds. Each Show starts a HideLater task with
// its own number, and only the task with the latest number hides the strip.
void MessageStrip::Awake() {
    RegisterOperation("Show", [this](const std::any& text) { Show(std::any_cast<std::u16string>(text)); });
    RegisterOperation("ShowNoWord", [this](const std::any& text) {
        Show(u"Слова «" + std::any_cast<std::u16string>(text) + u"» нет в словаре");
    });
    if (strip != nullptr) strip->SetActive(false);
}

void MessageStrip::Show(const std::u16string& text) {
    lastText_ = text;
    if (label != nullptr) label->text = text;
    if (strip != nullptr) strip->SetActive(true);
    StartTask(HideLater(++shownCount_));
}

Platform::Task MessageStrip::HideLater(std::uint64_t shown) {
    co_await Platform::WaitForSecondsRealtime{showSeconds};
    // For texts at 0 and 1 s, the first task wakes at 2.5 s, finds the count at 2 and leaves the
    // strip up.
    if (shown == shownCount_ && strip != nullptr) strip->SetActive(false);
}

}  // namespace LettrixGame
