// The screen's own message strip: shows a short text for a few seconds. It stands in for the
// client controller's strip while the game runs without one.
#pragma once
#include "platform/Component.h"
#include "platform/TextLabel.h"

#include <string>

namespace LettrixGame {

class MessageStrip : public Platform::Component {
public:
    Platform::GameObject* strip = nullptr;  // shown while a message is up
    Platform::TextLabel* label = nullptr;
    double showSeconds = 2.5;

    void Awake() override;
    void Show(const std::u16string& text);
    const std::u16string& LastText() const { return lastText_; }
    std::uint64_t ShownCount() const { return shownCount_; }

private:
    Platform::Task HideLater(std::uint64_t shown);
    std::u16string lastText_;
    std::uint64_t shownCount_ = 0;
};

}  // namespace LettrixGame
