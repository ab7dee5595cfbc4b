// Turn notices go out only while the window lacks the focus and the setting is on; then the
// window asks for attention and the notifier gets the notice.
#include "platform/Attention.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace Platform {
namespace {

struct SentNotice {
    std::u16string title, body;
    bool operator==(const SentNotice&) const = default;
};

class RecordingNotifier : public DesktopNotifier {
public:
    explicit RecordingNotifier(std::vector<SentNotice>& sent) : sent_(sent) {}
    bool Notify(std::u16string_view title, std::u16string_view body) override {
        sent_.push_back({std::u16string(title), std::u16string(body)});
        return true;
    }

private:
    std::vector<SentNotice>& sent_;
};

TEST(Attention, NoticesOnlyWithoutTheFocusAndWhileSwitchedOn) {
    std::vector<SentNotice> sent;
    bool hasFocus = true;
    int flashes = 0;
    Attention attention([&] { return hasFocus; }, [&] { ++flashes; }, std::make_unique<RecordingNotifier>(sent));
    EXPECT_FALSE(attention.Notice(u"Ваш ход", u"Вера сыграла «кот»"));
    EXPECT_TRUE(sent.empty());
    EXPECT_EQ(flashes, 0);

    hasFocus = false;
    EXPECT_TRUE(attention.Notice(u"Ваш ход", u"Вера сыграла «кот»"));
    EXPECT_EQ(sent, (std::vector<SentNotice>{{u"Ваш ход", u"Вера сыграла «кот»"}}));
    EXPECT_EQ(flashes, 1);

    attention.isEnabled = false;
    EXPECT_FALSE(attention.Notice(u"Соперник найден", u""));
    EXPECT_EQ(sent.size(), 1u);
    EXPECT_EQ(flashes, 1);
    EXPECT_EQ(attention.NoticeCount(), 1u);
}

}  // namespace
}  // namespace Platform
