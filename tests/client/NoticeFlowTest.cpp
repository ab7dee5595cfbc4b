// Turn notices from the controller, through an injected notifier (never a real desktop): a game
// found, the opponent's move, an invitation to play and a friendship offer while the window lacks
// the focus; none with the focus; none once the settings' switch is off, which is kept.
#include "tests/client/AppHarness.h"

#include "game/Game.h"

#include "connector/PacketFindGameInput.h"
#include "connector/PacketPlayerMoveInput.h"
#include "protocol/MessageBodies.h"

#include "platform/Attention.h"
#include "platform/SettingsStore.h"

#include <gtest/gtest.h>

namespace ClientTests {
namespace {

using LettrixGame::Lettrix;

// Puts each notice into a list as "title: body" instead of showing it, so the tests can compare
// the whole text and the order.
class TitleNotifier : public Platform::DesktopNotifier {
public:
    explicit TitleNotifier(std::vector<std::u16string>& titles) : titles_(titles) {}
    bool Notify(std::u16string_view title, std::u16string_view body) override {
        titles_.push_back(std::u16string(title) + u": " + std::u16string(body));
        return true;
    }

private:
    // Only a reference is kept; the list belongs to the fixture and has to outlive the notifier.
    std::vector<std::u16string>& titles_;
};

struct NoticeFlow : ::testing::Test {
    void SetUp() override {
        harness.StartFromSplash();
        // The services hold a bare pointer to the fixture's own object, set after the start.
        // `TearDown` clears it before the members are destroyed.
        harness.World().GetServices().attention = &attention;
    }
    void TearDown() override { harness.World().GetServices().attention = nullptr; }

    // The order of these members matters. The notifier inside `attention` refers to `sent`, and
    // the focus check reads `hasFocus`, so both are declared first and are destroyed after it.
    std::vector<std::u16string> sent;
    bool hasFocus = false;
    // The focus is read through the fixture each time it is asked for, so a test can change
    // `hasFocus` halfway and the next notice already follows it.
    Platform::Attention attention{[this] { return hasFocus; }, {}, std::make_unique<TitleNotifier>(sent)};
    AppHarness harness;
};

TEST_F(NoticeFlow, TellsOfWhatThePlayerWaitsForOnlyWithoutTheFocus) {
    LettrixGame::FindGameMessage table;
    table.tableID = 9;
    table.opponentName = u"Вера";
    table.cheyHod = 1;
    table.opponentID = 42;
    table.letters.assign(25, u' ');
    for (std::size_t x = 0; x < 5; ++x) table.letters[2 * 5 + x] = u"книга"[x];
    LettrixGame::PacketFindGameInput::Apply(table);
    LettrixGame::PlayerMoveMessage move;
    move.mover = 1;
    move.row = 1;
    move.column = 0;
    move.word = u"ок";
    move.c = u'о';
    // Both messages are in before the first frame, so the notices must come out in the order of
    // the game: first the opponent found, then the move.
    LettrixGame::PacketPlayerMoveInput::Apply(move);
    ASSERT_TRUE(harness.WaitForScene("Game"));
    harness.App().RunFor(std::chrono::seconds(5));
    // An assertion and not an expectation, because the next lines index the list and would read
    // past its end if a notice were missing.
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[0], u"Соперник найден: Партия с соперником Вера начинается");
    EXPECT_EQ(sent[1], u"Ваш ход: Вера сыграл «ок»");

    // The offer comes from user 42, the opponent at this table.
    Lettrix::friendInvite =
        LettrixGame::FriendInvite{42, u"Вера", LettrixGame::FriendInvite::Status::YouInvitedByThisPerson};
    harness.App().RunFrames(2);
    ASSERT_EQ(sent.size(), 3u);
    EXPECT_EQ(sent[2], u"Предложение дружбы: Вера предлагает дружить");

    // The same offer is sent once more with only the focus changed, so the count staying at 3 is
    // due to the focus alone.
    hasFocus = true;
    Lettrix::friendInvite =
        LettrixGame::FriendInvite{42, u"Вера", LettrixGame::FriendInvite::Status::YouInvitedByThisPerson};
    harness.App().RunFrames(2);
    EXPECT_EQ(sent.size(), 3u) << "no notice while the window has the focus";
}

TEST_F(NoticeFlow, AnInvitationToPlayIsNoticedUntilTheSwitchIsOff) {
    Lettrix::playInvite = LettrixGame::PlayInvite{7, u"Коля", LettrixGame::PlayInvite::Action::Request};
    harness.App().RunFrames(2);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0], u"Вас зовут играть: Коля зовёт вас сыграть");
    // The invitation's window is closed first, so that the tap on Settings reaches the menu.
    harness.Client()->DeactivateAllWindows();

    ASSERT_TRUE(harness.App().Tap("Settings"));
    harness.App().RunFrames(2);
    EXPECT_EQ(harness.Label("TurnNotices/Caption"), u"Уведомления о ходе: вкл");
    ASSERT_TRUE(harness.App().Tap("TurnNotices"));
    EXPECT_EQ(harness.Label("TurnNotices/Caption"), u"Уведомления о ходе: выкл");
    EXPECT_FALSE(attention.isEnabled);
    // The default given here is 1, so a 0 can only have been written by the switch. The live flag
    // and the stored setting are checked separately, because the first acts now and the second
    // lasts.
    EXPECT_EQ(harness.App().App().Settings().GetInt(Platform::noticesSettingKey, 1), 0);
    // This repeats the first invitation, and the window still lacks the focus, so the silence
    // comes from the switch.
    Lettrix::playInvite = LettrixGame::PlayInvite{7, u"Коля", LettrixGame::PlayInvite::Action::Request};
    harness.App().RunFrames(2);
    EXPECT_EQ(sent.size(), 1u);
}

}  // namespace
}  // namespace ClientTests
