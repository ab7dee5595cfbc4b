// The move clock about to run out is noticed once a move, while the window lacks the focus.
#include "GameTestApp.h"
#include "TinyBoard.h"

#include "platform/Attention.h"

#include <gtest/gtest.h>

namespace GameTests {
namespace {

class CountingNotifier : public Platform::DesktopNotifier {
public:
    explicit CountingNotifier(std::vector<std::u16string>& titles) : titles_(titles) {}
    bool Notify(std::u16string_view title, std::u16string_view) override {
        titles_.emplace_back(title);
        return true;
    }

private:
    std::vector<std::u16string>& titles_;
};

TEST(ClockNotice, ComesOnceAMoveWhenFifteenSecondsAreLeft) {
    Platform::HeadlessApp app(Platform::FakeClock{}, 7, SmallHeadless());
    std::vector<std::u16string> titles;
    Platform::Attention attention([] { return false; }, {}, std::make_unique<CountingNotifier>(titles));
    app.GetWorld().GetServices().attention = &attention;
    StartTinyGame(app, GameMode::TwoOnOneDevice, 30);
    RunGameSeconds(app, 10);
    EXPECT_TRUE(titles.empty()) << "twenty seconds are left";
    RunGameSeconds(app, 8);
    EXPECT_EQ(titles, std::vector<std::u16string>{u"Время хода заканчивается"});
    RunGameSeconds(app, 5);
    EXPECT_EQ(titles.size(), 1u) << "once for the move";
    RunGameSeconds(app, 25);  // the clock ran out: the other side's move, and its clock's turn to run low
    EXPECT_EQ(titles.size(), 2u);
    app.GetWorld().GetServices().attention = nullptr;
}

}  // namespace
}  // namespace GameTests
