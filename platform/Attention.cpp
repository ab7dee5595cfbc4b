// The notification goes out as one D-Bus message that expects no reply, flushed at once: a slow
// or missing notification service never holds up the frame loop.
#include "platform/Attention.h"

#include "platform/Log.h"
#include "platform/World.h"

#include "engine/Utf.h"

#include <systemd/sd-bus.h>

#include <cstring>

namespace Platform {
namespace {

// Decides whether a notice may go out and hands it to the desktop over D-Bus. AskForAttention
// finds the world's Attention, which checks the setting and the focus, flashes the window and
// calls the notifier. The notifier keeps one bus connection between notices and reports trouble as
// a log warning and a false result, never as an exception of its own.
class FreedesktopNotifier : public DesktopNotifier {
public:
    explicit FreedesktopNotifier(std::string appName) : appName_(std::move(appName)) {}
    ~FreedesktopNotifier() override { sd_bus_flush_close_unref(bus_); }
    FreedesktopNotifier(const FreedesktopNotifier&) = delete;
    FreedesktopNotifier& operator=(const FreedesktopNotifier&) = delete;

    bool Notify(std::u16string_view title, std::u16string_view body) override {
        // A failed open leaves the pointer null, so the next notice tries to connect again instead
        // of giving up for good.
        if (bus_ == nullptr) {
            if (const int error = sd_bus_open_user(&bus_); error < 0) {
                bus_ = nullptr;
                return Fail("no session bus", error);
            }
        }
        sd_bus_message* message = nullptr;
        int status =
            sd_bus_message_new_method_call(bus_, &message, "org.freedesktop.Notifications",
                                           "/org/freedesktop/Notifications", "org.freedesktop.Notifications", "Notify");
        const std::string summary = LettrixGame::Utf16ToUtf8(title), text = LettrixGame::Utf16ToUtf8(body);
        // From here each step runs only if those before it succeeded, so status keeps the first
        // error for the log line.
        if (status >= 0) status = sd_bus_message_set_expect_reply(message, 0);
        if (status >= 0)
            status = sd_bus_message_append(message, "susss", appName_.c_str(), 0u, "", summary.c_str(), text.c_str());
        if (status >= 0) status = sd_bus_message_append_strv(message, nullptr);
        // An empty list of hints, then -1, which leaves it to the desktop how long the
        // notification stays.
        if (status >= 0) status = sd_bus_message_append(message, "a{sv}i", 0, -1);
        if (status >= 0) status = sd_bus_send(bus_, message, nullptr);
        if (status >= 0) status = sd_bus_flush(bus_);
        // Reached on success and failure alike, so the message is released on both paths; unref
        // accepts null when none was made.
        sd_bus_message_unref(message);
        return status >= 0 || Fail("the notification was not sent", status);
    }

private:
    bool Fail(const char* what, int error) {
        // sd-bus returns errors as negative errno values, hence the sign change.
        Log::Warning(std::string("desktop notice: ") + what + ": " + std::strerror(-error));
        return false;
    }

    std::string appName_;
    sd_bus* bus_ = nullptr;
};

}  // namespace

std::unique_ptr<DesktopNotifier> MakeFreedesktopNotifier(std::string appName) {
    return std::make_unique<FreedesktopNotifier>(std::move(appName));
}

Attention::Attention(std::function<bool()> hasFocus, std::function<void()> flash,
                     std::unique_ptr<DesktopNotifier> notifier)
    : hasFocus_(std::move(hasFocus)), flash_(std::move(flash)), notifier_(std::move(notifier)) {}

bool Attention::Notice(std::u16string_view title, std::u16string_view body) {
    // Without a focus function no notice goes out, just as if the window had the focus.
    if (!isEnabled || !hasFocus_ || hasFocus_()) return false;
    if (flash_) flash_();
    // The notifier's answer is not used: the count and the result say that the notice passed the
    // checks, not that the desktop accepted it.
    if (notifier_) notifier_->Notify(title, body);
    ++count_;
    return true;
}

bool AskForAttention(World& world, std::u16string_view title, std::u16string_view body) {
    Attention* attention = world.GetServices().attention;
    // A world without an Attention gives false, so game code can call this without a check.
    return attention != nullptr && attention->Notice(title, body);
}

}  // namespace Platform
