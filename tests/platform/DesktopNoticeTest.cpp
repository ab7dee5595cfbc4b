// The freedesktop notifier for real, on a private session bus (the test runs under
// dbus-run-session): a stand-in notification service owns org.freedesktop.Notifications on the
// bus and records the Notify call it receives. Skipped where there is no session bus.
#include "platform/Attention.h"

#include <gtest/gtest.h>
#include <systemd/sd-bus.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>

namespace Platform {
namespace {

// Written by OnNotify on the serving thread and read by the test thread, so both take lock before
// touching it. OnNotify raises count under the same lock as it fills the strings, so a reader that
// sees a count above zero also finds the other fields in place.
struct Received {
    std::mutex lock;
    std::string appName, summary, body;
    int32_t timeout = 0;
    int count = 0;
};

// Takes the arguments in the order of the signature, because sd-bus reads a message from front to
// back. A negative status goes back to sd-bus as the failure of the call, and then nothing is
// recorded.
int OnNotify(sd_bus_message* message, void* data, sd_bus_error* /*error*/) {
    auto& received = *static_cast<Received*>(data);
    const char *app = nullptr, *icon = nullptr, *summary = nullptr, *body = nullptr;
    uint32_t replaces = 0;
    int status = sd_bus_message_read(message, "susss", &app, &replaces, &icon, &summary, &body);
    if (status < 0) return status;
    char** actions = nullptr;
    status = sd_bus_message_read_strv(message, &actions);
    if (status < 0) return status;
    // The string array is handed over to the caller, so each string and then the array are freed
    // here. The pointers read by sd_bus_message_read belong to the message and must not be freed.
    for (char** action = actions; action != nullptr && *action != nullptr; ++action) std::free(*action);
    std::free(actions);
    status = sd_bus_message_skip(message, "a{sv}");
    if (status < 0) return status;
    int32_t timeout = 0;
    status = sd_bus_message_read(message, "i", &timeout);
    if (status < 0) return status;
    {
        std::lock_guard guard(received.lock);
        // The assignments copy the text, which the record needs because the pointers die with the
        // message.
        received.appName = app;
        received.summary = summary;
        received.body = body;
        received.timeout = timeout;
        ++received.count;
    }
    return sd_bus_reply_method_return(message, "u", 7u);
}

// The input signature has to match what OnNotify reads, and the "u" what it replies. sd-bus keeps
// a pointer to this table, so it must outlive the slot.
const sd_bus_vtable notificationsVtable[] = {
    SD_BUS_VTABLE_START(0),
    SD_BUS_METHOD("Notify", "susssasa{sv}i", "u", OnNotify, SD_BUS_VTABLE_UNPRIVILEGED),
    SD_BUS_VTABLE_END,
};

TEST(DesktopNotice, ReachesTheNotificationServiceOnTheSessionBus) {
    if (std::getenv("DBUS_SESSION_BUS_ADDRESS") == nullptr) GTEST_SKIP() << "no D-Bus session bus";
    sd_bus* service = nullptr;
    ASSERT_GE(sd_bus_open_user(&service), 0);
    Received received;
    sd_bus_slot* slot = nullptr;
    ASSERT_GE(sd_bus_add_object_vtable(service, &slot, "/org/freedesktop/Notifications",
                                       "org.freedesktop.Notifications", notificationsVtable, &received),
              0);
    // The name is asked for after the object is added, so whoever finds the name also finds
    // Notify. With flags 0 the request fails instead of queueing when another program owns the
    // name.
    if (sd_bus_request_name(service, "org.freedesktop.Notifications", 0) < 0) {
        sd_bus_slot_unref(slot);
        sd_bus_flush_close_unref(service);
        GTEST_SKIP() << "a notification service of the desktop holds the name";
    }
    std::atomic<bool> isDone = false;
    // From here until the join the connection is used by this thread alone, as sd-bus connections
    // are not thread-safe. The inner loop drains what is pending; the wait of 100,000 microseconds
    // bounds how long a set isDone goes unnoticed.
    std::thread serving([&] {
        while (!isDone) {
            while (sd_bus_process(service, nullptr) > 0) {}
            sd_bus_wait(service, 100'000);
        }
    });

    std::unique_ptr<DesktopNotifier> notifier = MakeFreedesktopNotifier("Леттрикс");
    EXPECT_TRUE(notifier->Notify(u"Ваш ход", u"Вера сыграла «кот»"));
    // If no call arrives, the loop ends after 20 seconds and the count check fails, rather than
    // the test hanging.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (std::chrono::steady_clock::now() < deadline) {
        {
            std::lock_guard guard(received.lock);
            if (received.count > 0) break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    // The thread has to end before the slot and the connection are released.
    isDone = true;
    serving.join();
    std::lock_guard guard(received.lock);
    EXPECT_EQ(received.count, 1);
    EXPECT_EQ(received.appName, "Леттрикс");
    EXPECT_EQ(received.summary, "Ваш ход");
    EXPECT_EQ(received.body, "Вера сыграла «кот»");
    EXPECT_EQ(received.timeout, -1);
    sd_bus_slot_unref(slot);
    sd_bus_flush_close_unref(service);
}

}  // namespace
}  // namespace Platform
