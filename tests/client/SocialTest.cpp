// The social side of the app without a server: the friends list built from a held answer, the
// windows its rows open, removing rows, likes, and the pictures' caches and their replacement.
#include "tests/client/AppHarness.h"

#include "client/FriendsList.h"
#include "client/ProfilePictures.h"

#include "content/screens/AvatarSaved.h"

#include "connector/PacketPlayWithFriendInput.h"
#include "protocol/MessageBodies.h"

#include "platform/Button.h"
#include "platform/DataFolder.h"
#include "platform/ImageCodecs.h"
#include "platform/Log.h"
#include "platform/SpriteRenderer.h"
#include "platform/TextField.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

namespace ClientTests {
namespace {

using LettrixClient::FriendsListScript;
using LettrixClient::ProfilePicture;
using LettrixClient::ProfilePictures;
using LettrixGame::FriendInfo;
using LettrixGame::Lettrix;
using Status = LettrixGame::FriendInfo::Status;

// Experience and likes are made from the id, so friend 22 has 122 and 22: a test can tell whose
// values it got and that the two were not swapped.
FriendInfo Friend(std::int32_t id, std::u16string name, Status status, bool isOnline, std::int32_t avatarStatus = 0) {
    return FriendInfo(id, std::move(name), status, isOnline, 100 + id, id, u"Новичок", avatarStatus);
}

// A file that cannot be opened gives an empty string, not an error.
std::string FileText(const std::filesystem::path& path) {
    std::ifstream file(path);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

// The search goes on one character after each hit, so overlapping hits count too: "aa" is found
// twice in "aaa".
std::size_t Count(const std::string& text, const std::string& part) {
    std::size_t count = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
    return count;
}

// The picture cache and the log are static and outlive a test, so the fixture resets them around
// each one, while the app itself is a new harness per test.
struct Social : ::testing::Test {
    void SetUp() override {
        ProfilePictures::Clear();
        harness.StartFromSplash();
        // The log file is opened only after the start, so the tests that count its lines do not
        // count those of the splash screen.
        logFile = FreshDataDir("social-log") / "log.txt";
        Platform::Log::OpenFile(logFile);
    }
    void TearDown() override {
        Platform::Log::CloseFile();
        ProfilePictures::Clear();
    }
    LettrixClient::ClientLogic& Client() { return *harness.Client(); }
    Platform::HeadlessApp& App() { return harness.App(); }
    // The file is closed before it is read, so that what was logged so far is in it, and opened
    // again for the rest of the test.
    std::string Log() {
        Platform::Log::CloseFile();
        std::string text = FileText(logFile);
        Platform::Log::OpenFile(logFile);
        return text;
    }

    // The friends screen with the answer held, until every row is made (pictures included).
    FriendsListScript& ShowList(std::vector<FriendInfo> friends) {
        // The answer is put in place before the panel becomes active, so the list can be built
        // from it with no server to ask.
        Lettrix::friendsInfo = std::move(friends);
        App().Find("FriendsPanel")->SetActive(true);
        auto& list = *App().Find("FriendsList")->GetComponent<FriendsListScript>();
        // The limit of 300 frames turns a list that never fills into a failed check instead of a
        // hang. A friend without a row still gets an entry in userNames, a null one, which is why
        // the two sizes can be compared.
        for (int frame = 0; frame < 300 && list.userNames.size() != Lettrix::friendsInfo->size(); ++frame)
            App().RunFrames(1);
        // The downloads (refused here) take a few frames each.
        for (int frame = 0; frame < 60; ++frame) App().RunFrames(1);
        return list;
    }
    // A missing row, child or label gives "(none)", so the comparison fails with a readable text
    // and the test does not crash on a null pointer.
    std::u16string Text(Platform::GameObject* row, std::size_t child) {
        Platform::GameObject* object = row != nullptr ? row->Child(child) : nullptr;
        auto* label = object != nullptr ? object->GetComponent<Platform::TextLabel>() : nullptr;
        return label != nullptr ? label->text : u"(none)";
    }

    AppHarness harness;
    std::filesystem::path logFile;
};

TEST_F(Social, TheListHasRowsForFriendsAndOffersOnlyMadeFromTheLastEntryAndAFailedPictureKeepsTheDefault) {
    // Nothing answers at the picture server's address: every download fails.
    Lettrix::uploadURL = u"http://127.0.0.1:1";
    // The four entries cover a friend online, an offer the user made, an offer made to the user
    // and a friend offline. Only the first and third have a picture to fetch, avatar status 2.
    FriendsListScript& list = ShowList({Friend(11, u"Вера", Status::YouAreFriends, true, 2),
                                        Friend(12, u"Гена", Status::YouInviteThisPerson, true),
                                        Friend(13, u"Даша", Status::YouInvitedByThisPerson, false, 2),
                                        Friend(14, u"Женя", Status::YouAreFriends, false)});
    ASSERT_EQ(list.userNames.size(), 4u);
    struct Row {
        std::size_t index;
        bool isShown;
        std::u16string name, status;
        bool isMarked;
        float y;  // made from the last entry: the first made is on top
    };
    // Positions are counted from the last entry up: Женя is at 0, Даша one row lower at -0.95.
    // Гена gets no row and takes no space, so Вера is at -1.9 and not at -2.85.
    for (const Row& row :
         {Row{0, true, u"Вера", u"В сети", false, -1.9f}, Row{1, false, u"", u"", false, 0},
          Row{2, true, u"Даша", u"Хочет дружить", true, -0.95f}, Row{3, true, u"Женя", u"", false, 0.0f}}) {
        SCOPED_TRACE(row.index);
        Platform::GameObject* shown = list.userNames[row.index];
        ASSERT_EQ(shown != nullptr, row.isShown);
        if (!row.isShown) continue;
        // The object's name is the index in the answer, and paths such as "FriendsList/1" in the
        // other tests rely on it.
        EXPECT_EQ(shown->name, std::to_string(row.index));
        EXPECT_EQ(Text(shown, FriendsListScript::nameChild), row.name);
        EXPECT_EQ(Text(shown, FriendsListScript::statusChild), row.status);
        EXPECT_EQ(shown->Child(FriendsListScript::offerMarkChild)->ActiveSelf(), row.isMarked);
        EXPECT_FLOAT_EQ(shown->transform.localPosition.y, row.y);
        auto* picture = shown->Child(FriendsListScript::pictureChild)->Child(0)->GetComponent<ProfilePicture>();
        ASSERT_NE(picture, nullptr);
        EXPECT_TRUE(picture->isShowingDefault);
    }
    // Four entries but three rows: the one that is not shown must not add to the height that the
    // layout reports.
    EXPECT_EQ(list.LayoutHeight(), 3 * list.height);
    const std::string log = Log();
    EXPECT_EQ(Count(log, "Friend avatar "), 2u) << log;
    // The spelling is the log's own and has to match it. Index 3 comes before index 0, the same
    // order in which the rows are made.
    EXPECT_LT(log.find("nuber3"), log.find("nuber0"));
}

TEST_F(Social, ARowOpensTheOfferWindowForAnOfferAndTheFriendWindowOtherwiseWithThatPersonAsOpponent) {
    ShowList(
        {Friend(21, u"Ира", Status::YouAreFriends, true), Friend(22, u"Коля", Status::YouInvitedByThisPerson, false)});
    Lettrix::opponentHasFriendInvite = true;  // an offer made in the last game, to its opponent
    struct Case {
        std::string row;
        std::string window;
        std::int32_t id;
        std::u16string name;
        bool isOnline;
    };
    // The number in the path is the index in the answer, not the place on the screen: Коля is
    // FriendsList/1 although that row is made first and lies on top.
    for (const Case& c : {Case{"FriendsList/1", "OpponentActions", 22, u"Коля", false},
                          Case{"FriendsList/0", "FriendActionsWindow", 21, u"Ира", true}}) {
        SCOPED_TRACE(c.row);
        ASSERT_TRUE(App().Tap(c.row));
        App().RunFrames(2);
        EXPECT_TRUE(harness.IsShowing(c.window));
        EXPECT_EQ(Lettrix::opponentID, c.id);
        EXPECT_EQ(Lettrix::opponentName, c.name);
        // Likes and experience come from Friend above: opening Коля must give 22 and 122, opening
        // Ира 21 and 121.
        EXPECT_EQ(Lettrix::opponentLikes, c.id);
        EXPECT_EQ(Lettrix::opponentExp, 100 + c.id);
        EXPECT_EQ(Lettrix::isOpponentOnline, c.isOnline);
        if (c.window == "OpponentActions") {  // the offer can be accepted
            // The flag set before the loop spoke of the last game's opponent. If opening the row
            // left it in force for Коля, this button would not be usable.
            EXPECT_TRUE(App().Find("OpponentActions/Action0")->GetComponent<Platform::Button>()->IsInteractable());
        }
        // The windows are closed before the next case, so that its tap meets the list and its
        // window check cannot pass on something left open.
        Client().DeactivateAllWindows();
        App().RunFrames(1);
    }
    // "Позвать играть" only for a friend who is online.
    Lettrix::isOpponentOnline = false;
    // The opponent is still Ира from the last case, so the online flag is the only thing that
    // differs.
    Client().ShowFriendActionsWindow();
    App().RunFrames(1);
    EXPECT_FALSE(App().Find("FriendActionsWindow/Action0")->GetComponent<Platform::Button>()->IsInteractable());
}

TEST_F(Social, RemovingTakesTheRightRowAndOnlyTheOpponentsRemovalCountsAFriendLess) {
    FriendsListScript& list =
        ShowList({Friend(31, u"Лена", Status::YouAreFriends, true), Friend(32, u"Миша", Status::YouAreFriends, true),
                  Friend(33, u"Нина", Status::YouAreFriends, false)});
    Lettrix::friendsCount = 3;
    struct Case {
        const char* what;
        // Returning void is what lets a step use ASSERT_TRUE; a failure there leaves only the
        // lambda, and the checks after the call still run.
        std::function<void()> remove;
        std::vector<bool> rows;  // after it, which of the three rows are left
        std::int32_t friendsCount;
    };
    // The steps work on one list in this order, so the rows stay gone from step to step. Row 7 is
    // past the end and 99 is nobody's id, so both change nothing; 33 is the id at index 2, found
    // by id and not by row. Only that last step lowers the count, from 3 to 2.
    const std::vector<Case> cases = {
        {"the row's own button", [&] { ASSERT_TRUE(App().Tap("FriendsList/1/Remove")); }, {true, false, true}, 3},
        {"a row number that names nobody", [&] { Client().RemoveFriendByNum(7); }, {true, false, true}, 3},
        {"an opponent who is no friend",
         [&] {
             Lettrix::opponentID = 99;
             Client().RemoveFriend();
         },
         {true, false, true},
         3},
        {"the current opponent",
         [&] {
             Lettrix::opponentID = 33;
             Client().RemoveFriend();
         },
         {true, false, false},
         2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.remove();
        App().RunFrames(2);
        for (std::size_t k = 0; k < 3; ++k) EXPECT_EQ(list.userNames[k] != nullptr, c.rows[k]) << k;
        EXPECT_EQ(Lettrix::friendsCount, c.friendsCount);
    }
    // Only Лена is left. Being first in the answer, her row was made last and lay two rows down,
    // so reaching 0 shows that the layout was done again after the removals.
    EXPECT_EQ(list.LayoutHeight(), list.height);
    EXPECT_FLOAT_EQ(list.userNames[0]->transform.localPosition.y, 0.0f);  // the rest closes up
}

TEST_F(Social, TheFriendWindowRemovesTheFriendAfterAskingAndEverythingCloses) {
    FriendsListScript& list = ShowList({Friend(41, u"Оля", Status::YouAreFriends, true)});
    Lettrix::friendsCount = 1;
    ASSERT_TRUE(App().Tap("FriendsList/0"));
    App().RunFrames(8);
    ASSERT_TRUE(App().Tap("FriendActionsWindow/Action2"));
    App().RunFrames(8);
    EXPECT_TRUE(harness.IsShowing("RemoveFriend"));
    ASSERT_TRUE(App().Tap("RemoveFriend/Remove"));
    App().RunFrames(2);
    EXPECT_EQ(list.userNames[0], nullptr);
    // Tapping the row made Оля the current opponent, so this is the kind of removal that lowers
    // the count, here from 1 to 0.
    EXPECT_EQ(Lettrix::friendsCount, 0);
    for (const char* window : {"RemoveFriend", "FriendActionsWindow", "BlockRect"})
        EXPECT_FALSE(harness.IsShowing(window)) << window;
}

TEST_F(Social, ALikeCountsOncePerGameAndAComputerOpponentsOnlyOnScreen) {
    // The opponent is set before the scene changes and must survive it: the message checked below
    // still has to name Бот.
    Lettrix::opponentID = -3;
    Lettrix::isServerBot = true;
    Lettrix::opponentName = u"Бот";
    Lettrix::opponentLikes = 5;
    Client().StartOfflineGame();
    ASSERT_TRUE(harness.WaitForScene("Game"));
    // The second call must do nothing: the likes go from 5 to 6 and not to 7, and the log gets a
    // single line.
    Client().AddLike();
    Client().AddLike();
    EXPECT_EQ(Lettrix::opponentLikes, 6);
    EXPECT_TRUE(Lettrix::userHasLike);
    EXPECT_EQ(Count(Log(), "LikeTo-3"), 1u);
    EXPECT_EQ(harness.Label("Message/Text"), u"Бот получит лайк");
    // On the game screen the like button is then not usable.
    Client().ShowOpponentActions();
    App().RunFrames(1);
    EXPECT_FALSE(App().Find("OpponentActions/Action2")->GetComponent<Platform::Button>()->IsInteractable());
}

TEST_F(Social, AnInvitationWhileAnOfflineAnswerIsHeldWaitsForTheNextScreenChange) {
    // The messages are handed straight to Apply, the step that would follow decoding, so the test
    // needs no connection.
    const auto invite = [] {
        LettrixGame::PacketPlayWithFriendInput::Apply(LettrixGame::PlayWithFriendMessage{
            .userID = 51,
            .action = static_cast<std::uint8_t>(LettrixGame::PlayInvite::Action::Request),
            .userName = u"Рита"});
    };
    LettrixGame::PacketPlayWithFriendInput::Apply(LettrixGame::PlayWithFriendMessage{
        .userID = 52,
        .action = static_cast<std::uint8_t>(LettrixGame::PlayInvite::Action::Offline),
        .userName = u"Сева"});
    invite();
    App().RunFrames(3);
    EXPECT_FALSE(harness.IsShowing("PlayInviteWindow"));
    // One invitation is held at a time: the one from 51 has not taken the place of the answer from
    // 52.
    EXPECT_EQ(Lettrix::playInvite->userID, 52);
    // A screen change drops the held answer; the next invitation is shown, with its sender.
    Client().StartOfflineGame();
    ASSERT_TRUE(harness.WaitForScene("Game"));
    // The invitation has to be sent again, because the held answer kept the earlier one out of
    // playInvite.
    invite();
    App().RunFrames(3);
    EXPECT_TRUE(harness.IsShowing("PlayInviteWindow"));
    EXPECT_EQ(harness.Label("PlayInviteWindow/InviterName"), u"Рита");
}

TEST_F(Social, TheBackKeyAnswersAnInvitationWithNoSoTheNextOneCanCome) {
    Lettrix::playInvite = LettrixGame::PlayInvite{61, u"Тоня", LettrixGame::PlayInvite::Action::Request};
    App().RunFrames(3);
    ASSERT_TRUE(harness.IsShowing("PlayInviteWindow"));
    // There is no Close child for the Back key to work through, so the key itself has to count as
    // an answer.
    EXPECT_EQ(App().Find("PlayInviteWindow/Close"), nullptr);
    App().PressKey(Platform::Key::Back);
    App().RunFrames(3);
    EXPECT_FALSE(harness.IsShowing("PlayInviteWindow"));
    // The key press must be used up by the invitation and not also bring up the question about
    // leaving the app.
    EXPECT_FALSE(harness.IsShowing("Exit"));
    // Closing the window is not enough: a value left here would go on holding the place that the
    // next invitation needs.
    EXPECT_FALSE(Lettrix::playInvite.has_value());
}

TEST_F(Social, TheMailOfferButtonIsUsableOnlyWithAnAddress) {
    // The list may be empty; the call is here to make the panel with the mail field active.
    ShowList({});
    auto* button = App().Find("InviteByMail")->GetComponent<Platform::Button>();
    App().RunFrames(1);
    // The button is read a frame after each change of the text, which gives the screen an update
    // in which to follow the field.
    EXPECT_FALSE(button->IsInteractable());
    App().Find("FriendMail")->GetComponent<Platform::TextField>()->SetText(u"a@b.ru");
    App().RunFrames(1);
    EXPECT_TRUE(button->IsInteractable());
    App().Find("FriendMail")->GetComponent<Platform::TextField>()->SetText(u"");
    App().RunFrames(1);
    EXPECT_FALSE(button->IsInteractable());
}

// With one colour all over, any single pixel tells which picture is shown. The default side of 16
// is what the width check in the replacement test expects.
Platform::PixelImage Plain(Platform::Color color, int side = 16) {
    return Platform::PixelImage(side, side, color);
}

TEST_F(Social, AReplacedPictureShowsAtOnceOnEveryPlaceThatShowsThatAccount) {
    Lettrix::uploadURL = u"http://127.0.0.1:1";
    Lettrix::userID = 7;
    // The user and the opponent are the same account here, so the three kinds of picture below
    // reach account 7 by different ways and one replacement has to serve them all.
    Lettrix::opponentID = 7;
    Lettrix::playerAvatarStatus = 2;
    Lettrix::opponentAvatarStatus = 2;
    Platform::GameObject& holder = App().GetWorld().CreateObject("Pictures");
    std::vector<ProfilePicture*> shown;
    for (const ProfilePicture::Whose whose :
         {ProfilePicture::Whose::User, ProfilePicture::Whose::Opponent, ProfilePicture::Whose::Account}) {
        ProfilePicture& picture = holder.CreateChild("Picture").AddComponent<ProfilePicture>();
        picture.whose = whose;
        picture.userId = 7;
        picture.avatarStatus = 2;
        shown.push_back(&picture);
    }
    Platform::GameObject& other = holder.CreateChild("Other");
    // This one belongs to account 8 and is the counter-check: a replacement for 7 must leave it at
    // its default.
    ProfilePicture& someoneElse = other.AddComponent<ProfilePicture>();
    someoneElse.userId = 8;
    someoneElse.avatarStatus = 2;
    // The refused downloads get time to end first, so the default is a settled state and not a
    // picture still on its way.
    App().RunFrames(30);
    for (const ProfilePicture* picture : shown) EXPECT_TRUE(picture->isShowingDefault);

    ProfilePictures::Replace(7, Plain(Platform::Color::Hex(0x3A6EA5)));
    // A single frame is enough only if the new picture is taken from memory, since nothing can be
    // downloaded here.
    App().RunFrames(1);
    for (ProfilePicture* picture : shown) {
        EXPECT_FALSE(picture->isShowingDefault);
        const auto* renderer = picture->Owner().GetComponent<Platform::SpriteRenderer>();
        ASSERT_TRUE(renderer->sprite && renderer->sprite->texture);
        EXPECT_EQ(renderer->sprite->texture->Pixels().At(3, 3), Platform::Color::Hex(0x3A6EA5));
    }
    EXPECT_TRUE(someoneElse.isShowingDefault);
    // The user's own is also the picture the controller keeps as the local copy.
    ASSERT_TRUE(Lettrix::userAvatar);
    EXPECT_EQ(Lettrix::userAvatar->width, 16);
}

TEST_F(Social, APictureSavedInTheEditorIsOnTheCardAtOnce) {
    Lettrix::userID = 9;
    Lettrix::playerAvatarStatus = 2;
    auto* card = App().Find("PlayerAvatar")->GetComponent<ProfilePicture>();
    App().RunFrames(2);
    EXPECT_TRUE(card->isShowingDefault);
    // No account is passed along, so the picture has to be filed under Lettrix::userID; the cache
    // is asked for 9 below for that reason.
    LettrixScreens::AvatarSaved(Plain(Platform::Color::Hex(0xE76F51)));
    App().RunFrames(1);
    EXPECT_FALSE(card->isShowingDefault);
    EXPECT_EQ(ProfilePictures::Cached(9)->Pixels().At(1, 1), Platform::Color::Hex(0xE76F51));
}

TEST_F(Social, TheCachesAreBoundedAndADamagedCopyIsDropped) {
    const std::filesystem::path folder = FreshDataDir("social-pictures");
    const Platform::DataFolder data(folder);
    ProfilePictures::UseFolder(&data);
    // Five more than the disk may keep, so the count of files below can only be right if old ones
    // were deleted.
    const std::size_t accounts = ProfilePictures::diskPictures + 5;
    for (std::size_t k = 1; k <= accounts; ++k)
        ProfilePictures::Replace(static_cast<std::int32_t>(k), Plain(Platform::Color::Hex(0x6A994E), 4));
    std::size_t files = 0;
    for ([[maybe_unused]] const auto& file : std::filesystem::directory_iterator(folder / "Avatars")) ++files;
    EXPECT_EQ(files, ProfilePictures::diskPictures);
    // The newest stay in memory; an old one comes back from the disk only if it is still there.
    EXPECT_NE(ProfilePictures::Cached(static_cast<std::int32_t>(accounts)), nullptr);

    // Without a folder only the memory cache can answer, which shows that account 1, the oldest,
    // is no longer in it.
    ProfilePictures::UseFolder(nullptr);
    EXPECT_EQ(ProfilePictures::Cached(1), nullptr) << "out of the memory cache, no disk";
    ProfilePictures::UseFolder(&data);
    ASSERT_TRUE(data.Write("Avatars/9999.jpg", "not a picture"));
    // Asking for the picture is what finds the damage: the text does not decode, so the answer is
    // null and the file is deleted.
    EXPECT_EQ(ProfilePictures::Cached(9999), nullptr);
    EXPECT_FALSE(data.Exists("Avatars/9999.jpg"));
    // A big picture is kept at the bounded size.
    ProfilePictures::Replace(5000, Plain(Platform::Color::Hex(0x2A9D8F), 1024));
    const auto texture = ProfilePictures::Cached(5000);
    ASSERT_NE(texture, nullptr);
    // The picture given was 1024 pixels wide, so this width shows that it was made smaller on the
    // way into the cache.
    EXPECT_EQ(texture->Width(), ProfilePictures::largestSidePixels);
}

TEST_F(Social, TheUsersHiddenPictureIsTintedAndNobodysDefaultIsDownloaded) {
    Lettrix::userID = 5;
    Lettrix::isLoggedIn = true;
    Platform::GameObject& holder = App().GetWorld().CreateObject("Pictures");
    ProfilePicture& own = holder.AddComponent<ProfilePicture>();
    own.whose = ProfilePicture::Whose::User;
    Lettrix::playerAvatarStatus = 0;
    App().RunFrames(2);
    EXPECT_TRUE(own.isShowingDefault);
    // Both kinds of log line must be missing: with status 0 there is no picture to ask for, even
    // for a user who is logged in.
    EXPECT_EQ(Count(Log(), "UserAvatarLoaded"), 0u);
    EXPECT_EQ(Count(Log(), "Friend avatar"), 0u);
    Lettrix::playerAvatarStatus = 3;
    // With the status now 3 the picture is put in directly, so the tint can be checked without a
    // download.
    ProfilePictures::Replace(5, Plain(Platform::Color::Hex(0xFFFFFF)));
    App().RunFrames(2);
    EXPECT_FALSE(own.isShowingDefault);
    // The tint is the renderer's colour, not a change to the pixels, so the cached picture itself
    // can stay as it is.
    EXPECT_EQ(holder.GetComponent<Platform::SpriteRenderer>()->color, (Platform::Color{200, 150, 150, 255}));
}

}  // namespace
}  // namespace ClientTests
