// Turn notices: while the window lacks the focus, something the player waits for (the opponent's
// move, a game found, an invitation, the move clock running out) makes the window ask for
// attention and sends a desktop notification. A setting turns them off; with the focus there is
// no notice at all.
#pragma once
#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace Platform {

class World;

// Where a notice goes on the desktop.
class DesktopNotifier {
public:
    virtual ~DesktopNotifier() = default;
    // False when it could not be handed over (no notification service, say).
    virtual bool Notify(std::u16string_view title, std::u16string_view body) = 0;
};

// The freedesktop notification service on the session bus (org.freedesktop.Notifications), through
// sd-bus; the connection opens at the first notice and is kept.
std::unique_ptr<DesktopNotifier> MakeFreedesktopNotifier(std::string appName);

class Attention {
public:
    // hasFocus: whether the window has the input focus; flash: the window's own request for
    // attention (its task-bar entry blinks until it is focused).
    Attention(std::function<bool()> hasFocus, std::function<void()> flash, std::unique_ptr<DesktopNotifier> notifier);

    bool isEnabled = true;  // the player's setting

    // True when the notice went out: enabled, and the window without the focus.
    bool Notice(std::u16string_view title, std::u16string_view body);
    std::size_t NoticeCount() const { return count_; }

private:
    std::function<bool()> hasFocus_;
    std::function<void()> flash_;
    std::unique_ptr<DesktopNotifier> notifier_;
    std::size_t count_ = 0;
};

// The world's Attention, when it has one.
bool AskForAttention(World& world, std::u16string_view title, std::u16string_view body);

// The setting's key in the settings store (1 on, 0 off; absent: on).
inline constexpr std::string_view noticesSettingKey = "TurnNotices";

}  // namespace Platform
