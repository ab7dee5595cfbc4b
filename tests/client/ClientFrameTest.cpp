// The controller's per-frame reactions to the shared record, as the network side will fill it:
// the Back key, table starts, invitations, turn queues, friendship events and refusals.
#include "tests/client/AppHarness.h"

#include "game/Game.h"

#include "connector/PacketFindGameInput.h"
#include "connector/PacketPlayerMoveInput.h"
#include "protocol/MessageBodies.h"

#include "platform/Animation.h"
#include "platform/DataFolder.h"
#include "platform/HitBox.h"
#include "platform/ImageCodecs.h"
#include "platform/SettingsStore.h"

#include <gtest/gtest.h>

namespace ClientTests {
namespace {

using LettrixGame::FriendInvite;
using LettrixGame::Lettrix;
using LettrixGame::PlayInvite;
using LettrixGame::Turn;

// A table with "книга" along the middle row, the opponent (a person) to move first.
LettrixGame::FindGameMessage TableMessage(std::int32_t tableID) {
    LettrixGame::FindGameMessage table;
    table.tableID = tableID;
    table.opponentName = u"Соперник";
    // A 1 here goes with the move that the opponent sends first: the test that plays this table
    // passes the same 1 as `mover`.
    table.cheyHod = 1;
    table.opponentID = 42;
    table.letters.assign(25, u' ');
    const std::u16string start = u"книга";
    // The letters lie row by row, five to a row, so the word fills indexes 2 * 5 + 0 to 2 * 5 + 4,
    // that is 10 to 14. The other twenty stay spaces, which are free cells.
    for (std::size_t x = 0; x < start.size(); ++x) table.letters[2 * 5 + x] = start[x];
    return table;
}

// Each test gets its own harness, already past the splash screen and on the menu. Tests then write
// to the static `Lettrix` record as a message from the network would, run frames, and look at what
// the controller made of it.
struct ClientFrame : ::testing::Test {
    void SetUp() override { harness.StartFromSplash(); }
    LettrixClient::ClientLogic& Client() { return *harness.Client(); }
    AppHarness harness;
};

TEST_F(ClientFrame, BackWhileWaitingForATableCancelsTheWaitWithoutTheExitQuestion) {
    // The window is switched on directly, with no search behind it, so only the key's effect on an
    // open wait window is tested.
    Client().waitWindow.SetActive(true);
    harness.App().PressKey(Platform::Key::Back);
    harness.App().RunFrames(1);
    EXPECT_FALSE(harness.IsShowing("WaitWindow"));
    EXPECT_FALSE(harness.IsShowing("Exit"));
}

TEST_F(ClientFrame, ADeletedTableResetsBothNumbersAndStaysOnTheScreen) {
    // The controller keeps its own table number beside the shared one. Here it still believes in
    // table 12 while the shared record says -1, the mark of a deleted table; both must come back
    // to 0, or the controller would go on acting for a table that is gone.
    Client().tableID = 12;
    Lettrix::tableID = -1;
    harness.App().RunFrames(2);
    EXPECT_EQ(Lettrix::tableID, 0);
    EXPECT_EQ(Client().tableID, 0);
    EXPECT_EQ(harness.App().ActiveScene(), "NewMenu");
}

TEST_F(ClientFrame, ATableThatArrivesDuringALoadStartsOnlyAfterIt) {
    // This only begins the change of screen, so the number set on the next line arrives while the
    // load is still under way.
    Client().StartOfflineGame();
    Lettrix::tableID = 7;
    harness.App().RunFrames(1);
    EXPECT_EQ(Lettrix::tableID, 7);  // still waiting for the load
    ASSERT_TRUE(harness.WaitForScene("Game"));
    // Starting the table hands the number over: the shared field goes back to 0, so the same table
    // is not started twice, while the controller's own field and the stored "TableID" setting take
    // the 7.
    EXPECT_EQ(Lettrix::tableID, 0);
    EXPECT_EQ(Client().tableID, 7);
    EXPECT_EQ(Lettrix::gameMode, 0);
    EXPECT_EQ(harness.App().App().Settings().GetInt("TableID", 0), 7);
}

TEST_F(ClientFrame, AMoveQueuedWithoutAGameScreenStaysQueuedUntilTheNextTable) {
    const Turn own{u'а', 0, 0, u"да"};
    const Turn opponents{u'б', 1, 0, u"бак"};
    // The turns go straight into the first slots while the menu is showing. There is no board to
    // play them on, so three frames must leave both queues as they were; taking a turn here would
    // lose it.
    Lettrix::myTurn[0] = own;
    Lettrix::opponentTurn[0] = opponents;
    harness.App().RunFrames(3);
    EXPECT_EQ(Lettrix::myTurn[0], own);
    EXPECT_EQ(Lettrix::opponentTurn[0], opponents);

    // No frame runs between this call and the checks, so it is the message itself that empties the
    // queues, not the controller. Moves left from one table therefore can't be played on the next.
    LettrixGame::PacketFindGameInput::Apply(TableMessage(3));  // the next table renews both queues
    EXPECT_FALSE(Lettrix::myTurn[0].has_value());
    EXPECT_FALSE(Lettrix::opponentTurn[0].has_value());
}

TEST_F(ClientFrame, AnOpponentsFirstMoveThatComesBeforeTheTableStartsIsPlayedAndHandsTheMoveOver) {
    // Both messages are in before the next frame: the table's, then the opponent's first word.
    LettrixGame::PacketFindGameInput::Apply(TableMessage(9));
    // The move has to be applied after the table, because the table's message empties both queues
    // and would wipe out a move already waiting there.
    LettrixGame::PlayerMoveMessage move;
    move.mover = 1;
    move.row = 1;  // the second row from the top
    move.column = 0;
    move.word = u"ок";
    move.c = u'о';
    LettrixGame::PacketPlayerMoveInput::Apply(move);
    ASSERT_TRUE(harness.WaitForScene("Game"));
    // The component is fetched only after the scene has loaded, since the board's objects belong
    // to that scene.
    LettrixGame::Game& game = *harness.App().Find("Game")->GetComponent<LettrixGame::Game>();
    harness.App().RunFor(5s);  // the word is shown letter by letter
    // Each played word is added to the list with a line feed after it, which is why the expected
    // text ends in one.
    EXPECT_EQ(game.botWords->text, u"ок\n");
    EXPECT_FALSE(game.isVisualizing);
    // The turn is kept in two places, on the board and in the shared record, and both must pass to
    // the player once the word has been shown.
    EXPECT_TRUE(game.isPlayerTurn);
    EXPECT_TRUE(Lettrix::isPlayerTurn);
    // The field is addressed by column and then by row counted from the bottom, while the message
    // counts rows from the top. Row 1 of five from the top is therefore 4 - 1 = 3. The new letter
    // stands right above the "к" of the start word at (0, 2), so "ок" reads downwards.
    EXPECT_EQ((*Lettrix::field)(0, 3), u'о');
}

TEST_F(ClientFrame, AppliesOneQueuedMoveAFrameAndHoldsTheOpponentsWhileAWordIsAnimated) {
    ASSERT_TRUE(harness.StartOfflineGameFromMenu("PlayTogether"));
    LettrixGame::Game& game = *harness.App().Find("Game")->GetComponent<LettrixGame::Game>();
    // Two moves wait at once, to show that a single frame takes just one of them.
    Lettrix::myTurn[0] = Turn{u'а', 0, 0, u"..."};
    Lettrix::myTurn[1] = Turn{u'б', 0, 0, u"..."};
    harness.App().RunFrames(1);
    EXPECT_EQ(game.playerWords->text, u"...\n");
    // The first move has been played and the second has moved up into slot 0, so the slot is still
    // filled. Only the next frame, which plays the second, leaves it empty.
    EXPECT_TRUE(Lettrix::myTurn[0].has_value());
    harness.App().RunFrames(1);
    EXPECT_EQ(game.playerWords->text, u"...\n...\n");
    EXPECT_FALSE(Lettrix::myTurn[0].has_value());

    // The flag is set by hand in place of a running animation. Two frames pass with it on, twice
    // what one queued move needs, so the move is really being held back and not just late.
    game.isVisualizing = true;
    Lettrix::opponentTurn[0] = Turn{u' ', -1, 0, u"..."};
    harness.App().RunFrames(2);
    EXPECT_TRUE(Lettrix::opponentTurn[0].has_value());
    game.isVisualizing = false;
    harness.App().RunFrames(1);
    // One frame after the flag drops, the held move is played and appears in the opponent's list;
    // holding a move must not lose it.
    EXPECT_FALSE(Lettrix::opponentTurn[0].has_value());
    EXPECT_EQ(game.botWords->text, u"...\n");
}

TEST_F(ClientFrame, ShowsAnInvitationToPlayOnceAndTheAnswersAsMessages) {
    // A request opens the window, and then only its action is set to None. The record stays, with
    // the inviter's number and name still in it, but the next frame finds no request and does not
    // open the window again.
    Lettrix::playInvite = PlayInvite{5, u"Петя", PlayInvite::Action::Request};
    harness.App().RunFrames(1);
    EXPECT_TRUE(harness.IsShowing("PlayInviteWindow"));
    EXPECT_TRUE(harness.IsShowing("BlockRect"));
    EXPECT_EQ(Lettrix::playInvite->action, PlayInvite::Action::None);

    struct Case {
        PlayInvite::Action action;
        std::u16string message;
    };
    // Answers are handled differently from a request: they become a line in the message strip,
    // built from the name in the record, and the whole record is then cleared because nothing is
    // left to answer.
    for (const Case& c : {Case{PlayInvite::Action::Decline, u"Петя отказался играть"},
                          Case{PlayInvite::Action::InGame, u"Петя уже играет по сети"}}) {
        Lettrix::playInvite = PlayInvite{5, u"Петя", c.action};
        harness.App().RunFrames(1);
        EXPECT_EQ(harness.Label("Message/Text"), c.message);
        EXPECT_FALSE(Lettrix::playInvite.has_value());
    }
}

TEST_F(ClientFrame, AnInvitationPendingAtAScreenChangeIsDropped) {
    // The invitation is set between two screen changes, so it can only be the second one that
    // clears it. No frame runs in between, which rules out the per-frame code having taken it.
    Client().StartOfflineGame();
    Lettrix::playInvite = PlayInvite{5, u"Петя", PlayInvite::Action::Request};
    Client().StartOfflineGame();  // a second change clears what arrived after the first
    EXPECT_FALSE(Lettrix::playInvite.has_value());
}

TEST_F(ClientFrame, TurnsFriendshipEventsIntoMessagesAndWindows) {
    // The shared record names user 42 as the current opponent. The controller compares the event's
    // user with this number to decide whether an offer deserves a window.
    Lettrix::opponentID = 42;
    Lettrix::opponentName = u"Оля";
    struct Case {
        int32_t userID;
        FriendInvite::Status status;
        std::u16string message;
    };
    const std::vector<Case> cases = {
        {9, FriendInvite::Status::YouInviteThisPerson, u"Предложение дружбы отправлено"},
        {9, FriendInvite::Status::YourInvitationWasDeclined, u"Предложение дружбы отклонено"},
        {9, FriendInvite::Status::YouDeclineInvitation, u"Вы отклонили предложение дружбы"},
        {9, FriendInvite::Status::Error, u"Ошибочный e-mail"},
        {42, FriendInvite::Status::YouAreFriends, u"Оля теперь ваш друг"},
    };
    // The cases run one after another in the same harness, so each must leave the event cleared;
    // one left behind would bring its message up again on the next frame.
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.status));
        FriendInvite event;
        event.userID = c.userID;
        event.userName = c.userID == 42 ? u"Оля" : u"Кто-то";
        event.status = c.status;
        // The whole record is replaced for each case, so no name or status carries over from the
        // case before.
        Lettrix::friendInvite = event;
        harness.App().RunFrames(1);
        EXPECT_EQ(harness.Label("Message/Text"), c.message);
        EXPECT_FALSE(Lettrix::friendInvite.has_value());
    }
    // An offer from someone else is left to the friends list; one from the opponent opens the window.
    Lettrix::friendInvite = FriendInvite{9, u"Кто-то", FriendInvite::Status::YouInvitedByThisPerson};
    // User 9 is not the opponent, so the same status that opens the window for user 42 a few lines
    // below must leave it closed here.
    harness.App().RunFrames(1);
    EXPECT_FALSE(harness.IsShowing("FriendInviteWindow"));
    Lettrix::friendInvite = FriendInvite{42, u"Оля", FriendInvite::Status::YouInvitedByThisPerson};
    harness.App().RunFrames(1);
    EXPECT_TRUE(harness.IsShowing("FriendInviteWindow"));
    EXPECT_EQ(harness.Label("OffererName"), u"Оля");
}

// The flag waits while there is no board, because the button it changes belongs to the game's
// scene. On the menu two frames leave it set; once a game has been started it is used up and the
// button is switched off.
TEST_F(ClientFrame, ARematchRefusalWaitsForTheGameOverWindowsButton) {
    Lettrix::noRepeatGame = true;
    harness.App().RunFrames(2);
    EXPECT_TRUE(Lettrix::noRepeatGame);
    ASSERT_TRUE(harness.StartOfflineGameFromMenu("PlayComputer"));
    EXPECT_FALSE(Lettrix::noRepeatGame);
    Platform::GameObject* playAgain = harness.App().Find("OKPlayAgain");
    ASSERT_NE(playAgain, nullptr);
    // The hit box is disabled as well as the look, so that a tap on the grey button starts
    // nothing.
    EXPECT_FALSE(playAgain->GetComponent<Platform::HitBox>()->IsEnabled());
    EXPECT_FALSE(playAgain->Child(0)->ActiveSelf());
    // The grey look, not the pressed one between them.
    EXPECT_FALSE(playAgain->Child(1)->ActiveSelf());
    EXPECT_TRUE(playAgain->FindChild("Disabled")->ActiveSelf());
    // The name is optional in the shared record. Without one the expected text is just " вышел",
    // with its leading space.
    EXPECT_EQ(harness.Label("Message/Text"), Lettrix::opponentName.value_or(u"") + u" вышел");
}

TEST_F(ClientFrame, AWordRefusedByTheServerOpensTheNoWordWindow) {
    // The flag is a one-time signal: the frame that opens the window also clears it, otherwise the
    // window would come back on the frame after the player closed it.
    Lettrix::noWord = true;
    harness.App().RunFrames(1);
    EXPECT_FALSE(Lettrix::noWord);
    EXPECT_TRUE(harness.IsShowing("NoWordWindow"));
    EXPECT_TRUE(harness.IsShowing("BlockRect"));
    // The path picks the Close button of this very window. It must take down the blocking layer
    // too, or the screen beneath would stay out of reach.
    ASSERT_TRUE(harness.App().Tap("NoWordWindow/Close"));
    EXPECT_FALSE(harness.IsShowing("NoWordWindow"));
    EXPECT_FALSE(harness.IsShowing("BlockRect"));
}

TEST_F(ClientFrame, TheMessageStripStartsAgainForEachMessageAndThenGoes) {
    // The strip says once that there is no server; that comes first, then the strip is free.
    for (int frame = 0; frame < 600 && harness.Label("Message/Text") != u"Сервер не отвечает: игра без сети"; ++frame)
        harness.App().RunFrames(1);
    // The loop above gives up after 600 frames, so this check tells a strip that showed the text
    // from one that never did. Without the wait, that message could replace one of the two below
    // in mid-test.
    ASSERT_EQ(harness.Label("Message/Text"), u"Сервер не отвечает: игра без сети");
    // The second message comes at 2 s and is looked at when it is 2 s old, 4 s after the first. At
    // 5.5 s it is 3.5 s old and must be gone. A message that failed to restart the strip's time
    // would be hidden too early.
    Client().ShowMessage(u"Первое");
    harness.App().RunFor(2s);
    Client().ShowMessage(u"Второе");
    harness.App().RunFor(2s);
    EXPECT_TRUE(harness.IsShowing("Message"));  // restarted: the first would be gone by now
    EXPECT_EQ(harness.Label("Message/Text"), u"Второе");
    harness.App().RunFor(1.5s);
    EXPECT_FALSE(harness.IsShowing("Message"));
}

TEST_F(ClientFrame, TheAccountMenuNeedsASignedInClientAndShowsSignOutForAMailAccount) {
    // Nobody is signed in here, so the tap shakes the offline sign and leaves the main menu where
    // it was.
    ASSERT_TRUE(harness.App().Tap("PlayerCard"));
    harness.App().RunFrames(1);
    EXPECT_TRUE(harness.App().Find("Offline")->GetComponent<Platform::Animator>()->IsPlaying("Shake"));
    EXPECT_TRUE(harness.IsShowing("MainMenu"));
    EXPECT_FALSE(harness.IsShowing("LogMenu"));

    // Being signed in and having a connection are separate flags, and the test sets both by hand
    // before it asks for the menu again.
    Lettrix::isLoggedIn = true;
    Client().noConnection = false;
    Client().ShowLoginMenu();
    EXPECT_TRUE(harness.IsShowing("LogMenu"));
    EXPECT_FALSE(harness.IsShowing("MainMenu"));
    ASSERT_TRUE(harness.App().Tap("LogMenuBack"));
    EXPECT_TRUE(harness.IsShowing("MainMenu"));

    // The address is kept in the settings and the password in a separate credential store. With
    // both present the same call shows the sign-out panel in place of the sign-in one.
    harness.App().App().Settings().SetString("Mail", u"anna@example.org");
    harness.App().App().Credentials().Set("Password", u"secret-for-the-test");
    Client().ShowLoginMenu();
    EXPECT_TRUE(harness.IsShowing("LogOut"));
    EXPECT_FALSE(harness.IsShowing("LogMenu"));
}

TEST_F(ClientFrame, OffersTheRatingOnTheThirdFifteenthAndFiftiethCall) {
    Platform::SettingsStore& settings = harness.App().App().Settings();
    struct Case {
        int stored;
        int next;
        bool isOffered;
    };
    // The stored number runs ahead of the calls, because each offer adds 2 and not 1. The third
    // call finds 2, offers and stores 4. From then on the number equals the call, so the fifteenth
    // finds 15 and stores 17. After that it is one ahead, and the fiftieth finds 51 and stores 53.
    for (const Case& c : {Case{0, 1, false}, Case{1, 2, false}, Case{2, 4, true}, Case{15, 17, true},
                          Case{51, 53, true}, Case{53, 54, false}, Case{60, 61, false}}) {
        SCOPED_TRACE(c.stored);
        settings.SetInt("Lounches", c.stored);
        // The window is hidden before every case, so that one left open by the previous offer is
        // not taken for a new one.
        Client().rateWindow.SetActive(false);
        Client().ShowRateWindow();
        EXPECT_EQ(settings.GetInt("Lounches", -1), c.next);
        EXPECT_EQ(Client().rateWindow.IsShowing(), c.isOffered);
    }
    // A missing key counts as 0, so the very first call stores 1.
    settings.DeleteKey("Lounches");
    Client().ShowRateWindow();
    EXPECT_EQ(settings.GetInt("Lounches", -1), 1);
}

TEST(ClientStart, AGuestStartDeletesALeftOverPicture) {
    AppHarness harness;
    Platform::DataFolder& folder = harness.App().App().Data();
    // The file has to be there before the start, since it is the start that deletes it. No profile
    // is stored, which is what makes this a guest.
    ASSERT_TRUE(folder.Write("/UserAvatar.jpg", "not a picture of anyone"));
    harness.StartFromSplash();
    EXPECT_FALSE(folder.Exists("/UserAvatar.jpg"));
    EXPECT_EQ(Lettrix::userAvatar, nullptr);
}

TEST(ClientStart, AStoredProfileBringsItsPictureAndIsSavedBackOnTheMenu) {
    AppHarness harness;
    Platform::SettingsStore& settings = harness.App().App().Settings();
    settings.SetString("UserName", u"Анна");
    settings.SetInt("UserExp", 120);
    settings.SetString("UserRank", u"Знаток");
    // A real JPEG is encoded because the start decodes the file. The width of 8 is checked later
    // to show that this picture is the one that was loaded.
    const auto jpeg = Platform::EncodeJpeg(Platform::PixelImage(8, 8, Platform::Color{200, 40, 40, 255}));
    ASSERT_TRUE(jpeg.has_value());
    ASSERT_TRUE(harness.App().App().Data().Write("/UserAvatar.jpg", std::string(jpeg->begin(), jpeg->end())));
    harness.StartFromSplash();
    ASSERT_NE(Lettrix::userAvatar, nullptr);
    EXPECT_EQ(Lettrix::userAvatar->width, 8);
    EXPECT_EQ(harness.Label("PlayerExp"), u"120");
    EXPECT_EQ(harness.Label("PlayerRank"), u"Знаток");

    // A newer controller retires this one on the menu; what was earned since the last save (a
    // won offline game) is saved before the newer one reads the store.
    Lettrix::userExp = 130;
    // `std::any` keeps the exact type it is given, so the name is wrapped in a `std::string`; a
    // bare literal would be stored as a `const char*`.
    harness.World().SendMessage("Client", "LoadLevel", std::any(std::string("NewMenu")));
    ASSERT_TRUE(harness.WaitForScene("NewMenu"));
    harness.App().RunFrames(2);
    // The 130 was set only in the shared record and the store still held 120, so reading 130 here
    // proves that the save took place.
    EXPECT_EQ(settings.GetInt("UserExp", 0), 130);
}

// Stands in for a controller left from before: it hears that it must give up its game.
class OlderController : public Platform::Component {
public:
    void Awake() override {
        RegisterOperation("Surrender", [this](const std::any&) { ++*surrenders; });
    }
    // The count is shared so that it outlives the component: the test takes its own copy of the
    // pointer and reads it after this controller has been destroyed.
    std::shared_ptr<int> surrenders = std::make_shared<int>(0);
};

TEST(ClientStart, AnOlderControllerGivesUpItsGameAndGoes) {
    AppHarness harness;
    Platform::GameObject& older = harness.World().CreateObject("Client");
    auto surrenders = older.AddComponent<OlderController>().surrenders;
    // Without this the object would go with the scene it was made in, and the new controller would
    // find nothing to retire.
    harness.World().KeepOnLoad(older);
    harness.StartFromSplash();
    EXPECT_EQ(*surrenders, 1);
    EXPECT_EQ(harness.LiveControllers(), 1);
    ASSERT_NE(harness.Client(), nullptr);
}

}  // namespace
}  // namespace ClientTests
