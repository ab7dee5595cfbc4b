// Friends, likes, invitations and names between two app instances against a real lettrix-server
// on loopback: the first in this process, the second in its own, driven line by line. Every step
// goes through the pointer, the way a person would do it.
#include "tests/online/SocialDriver.h"
#include "tests/online/StoreValue.h"
#include "tests/server/ServerProcess.h"

#include "client/ProfilePictures.h"

#include "engine/Utf.h"

#include "platform/Button.h"
#include "platform/ImageCodecs.h"
#include "platform/Log.h"
#include "platform/SettingsStore.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <sstream>

extern char** environ;

namespace OnlineTests {
namespace {

using LettrixGame::Utf16ToUtf8;

std::string FileText(const std::filesystem::path& path) {
    std::ifstream file(path);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

std::string Field(const std::string& answer, const std::string& key) {
    const std::size_t at = answer.find(key + "=");
    if (at == std::string::npos) return "";
    const std::size_t from = at + key.size() + 1;
    return answer.substr(from, answer.find(' ', from) - from);
}

// The second person: lettrix-social-peer with a pipe for commands and a file for answers.
class Peer {
public:
    Peer(std::uint16_t httpPort, std::filesystem::path output, SocialDriver& self)
        : output_(std::move(output)), self_(self) {
        int pipeEnds[2];
        if (pipe(pipeEnds) != 0) return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, pipeEnds[0], STDIN_FILENO);
        posix_spawn_file_actions_addclose(&actions, pipeEnds[1]);
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, output_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        std::string program = LETTRIX_SOCIAL_PEER, port = std::to_string(httpPort);
        char* argv[] = {program.data(), port.data(), nullptr};
        if (posix_spawn(&pid_, argv[0], &actions, nullptr, argv, environ) != 0) pid_ = -1;
        posix_spawn_file_actions_destroy(&actions);
        close(pipeEnds[0]);
        commands_ = pipeEnds[1];
    }
    ~Peer() {
        if (commands_ >= 0) {
            (void)!write(commands_, "quit\n", 5);
            close(commands_);
        }
        if (pid_ > 0) {
            for (int k = 0; k < 50 && waitpid(pid_, nullptr, WNOHANG) == 0; ++k) usleep(100000);
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
    }

    // Sends a command and runs this side's app until the answer comes; the answer's text, or
    // nullopt for a "fail" (or no answer within `realTime`).
    std::optional<std::string> Do(const std::string& command, std::chrono::milliseconds realTime = 60s) {
        const std::string line = command + "\n";
        if (write(commands_, line.data(), line.size()) != static_cast<ssize_t>(line.size())) return std::nullopt;
        const std::string tag = "#" + std::to_string(++sequence_) + " ";
        std::string answer;
        self_.Until(
            [&] {
                const std::string text = FileText(output_);
                const std::size_t at = text.find(tag);
                if (at == std::string::npos || text.find('\n', at) == std::string::npos) return false;
                answer = text.substr(at + tag.size(), text.find('\n', at) - at - tag.size());
                return true;
            },
            realTime);
        last_ = command + " -> " + (answer.empty() ? "(no answer)" : answer);
        if (answer.rfind("ok", 0) != 0) return std::nullopt;
        return answer.size() > 3 ? answer.substr(3) : "";
    }
    const std::string& Last() const { return last_; }

private:
    std::filesystem::path output_;
    SocialDriver& self_;
    pid_t pid_ = -1;
    int commands_ = -1;
    int sequence_ = 0;
    std::string last_;
};

// With LETTRIX_TEST_SCREENSHOTS naming a folder, the screens are kept there as PNG files.
void Shot(SocialDriver& driver, const std::string& name) {
    const char* folder = std::getenv("LETTRIX_TEST_SCREENSHOTS");
    if (folder == nullptr) return;
    driver.For(400ms);  // the window's fade is over
    driver.App().SaveScreenshot(std::filesystem::path(folder) / (name + ".png"));
}

const std::map<std::string, std::string> noBots = {{"bot_after_seconds", "300"}};

bool IsDefault(OnlinePlayer& player, const std::string& path) {
    Platform::GameObject* object = player.App().Find(path);
    auto* picture = object != nullptr ? object->GetComponent<LettrixClient::ProfilePicture>() : nullptr;
    return picture == nullptr || picture->isShowingDefault;
}

bool Surrender(SocialDriver& a) {
    return a.Tap("Surrender") && GameTests::AnswerQuestion(a.App(), true) &&
           a.Until([&] { return a.Player().IsGameOver(); });
}

bool ToMenu(SocialDriver& a) {
    if (a.Player().IsGameOver()) a.Tap("OKToMenu");
    return a.Until([&] {
        return a.App().ActiveScene() == "NewMenu" && a.Player().Harness().IsShowing("MainMenu") &&
               !a.Player().Harness().IsShowing("LoadingScreen") && a.Player().IsSignedIn();
    });
}

TEST(OnlineSocial, AnAccountByMailSignsOutAndInAgainAndRenamesItself) {
    LettrixServer::ServerProcess server(noBots);
    server.Start();
    OnlinePlayer player(server.HttpPort());
    SocialDriver a(player);
    const std::filesystem::path log = player.DataDir() / "test.log";
    ASSERT_TRUE(Platform::Log::OpenFile(log));
    ASSERT_TRUE(player.StartAndSignIn());

    // Registration: the account in use becomes an e-mail account.
    ASSERT_TRUE(a.Tap("PlayerCard"));
    ASSERT_TRUE(a.WaitShowing("LogMenu", 2s));
    ASSERT_TRUE(a.Tap("ToRegistration"));
    ASSERT_TRUE(a.Fill("RegName", u"Анна"));
    ASSERT_TRUE(a.Fill("RegMail", u"anna@example.ru"));
    ASSERT_TRUE(a.Fill("RegPassword", u"secret-42"));
    ASSERT_TRUE(a.Fill("RegPasswordAgain", u"secret-42"));
    // The password fields show dots only.
    Platform::GameObject* shownPassword = player.App().Find("RegPassword/Text");
    ASSERT_NE(shownPassword, nullptr);
    EXPECT_EQ(shownPassword->GetComponent<Platform::TextLabel>()->text.find(u"secret"), std::u16string::npos);
    Shot(a, "social-registration-form");
    ASSERT_TRUE(a.Tap("RegButton"));
    ASSERT_TRUE(a.WaitMessage(u"Регистрация успешна")) << Utf16ToUtf8(a.Messages().empty() ? u"" : a.Messages().back());
    const std::int32_t registered = Lettrix::userID;
    EXPECT_EQ(Lettrix::userName, u"Анна");
    Shot(a, "social-registration-done");

    // Signing out registers a new automatic account.
    ASSERT_TRUE(a.Tap("PlayerCard"));
    ASSERT_TRUE(a.WaitShowing("LogOut", 2s));
    ASSERT_TRUE(a.Tap("LogOutAction"));
    ASSERT_TRUE(a.Until([&] { return player.IsSignedIn() && Lettrix::userID != registered; }, 30s));

    // Signing in by the form brings the e-mail account back.
    ASSERT_TRUE(a.Tap("PlayerCard"));
    ASSERT_TRUE(a.WaitShowing("LogMenu", 2s));
    ASSERT_TRUE(a.Tap("ToLogIn"));
    ASSERT_TRUE(a.Fill("LogInMail", u"anna@example.ru"));
    ASSERT_TRUE(a.Fill("LogInPassword", u"secret-42"));
    Shot(a, "social-login-form");
    ASSERT_TRUE(a.Tap("LogInButton"));
    ASSERT_TRUE(a.WaitMessage(u"Авторизация успешна", 30s));
    EXPECT_EQ(Lettrix::userID, registered);
    // The credentials are in the credential file, never in the settings or the log.
    player.PumpFor(100ms);
    EXPECT_EQ(FileText(player.DataDir() / "settings.txt").find("secret-42"), std::string::npos);
    EXPECT_NE(FileText(player.DataDir() / "credentials").find("Password"), std::string::npos);

    // Renaming: the store has the new name.
    ASSERT_TRUE(a.Tap("PlayerCard"));
    ASSERT_TRUE(a.WaitShowing("LogOut", 2s));
    ASSERT_TRUE(a.Fill("LogOutNameField", u"Аннушка"));
    Shot(a, "social-account-menu");
    ASSERT_TRUE(a.Tap("LogOutRename"));
    ASSERT_TRUE(a.Until([&] {
        return StoreValue(server.DataDir(), "SELECT name FROM accounts WHERE id = " + std::to_string(registered)) ==
               "Аннушка";
    }));
    EXPECT_EQ(player.App().App().Settings().GetString("UserName", u""), u"Аннушка");
    Platform::Log::CloseFile();
    const std::string logged = FileText(log);
    EXPECT_NE(logged.find("ByMail"), std::string::npos);
    EXPECT_EQ(logged.find("secret-42"), std::string::npos);
}

TEST(OnlineSocial, TwoPlayersBefriendLikeInviteDeclineAndPartAgain) {
    LettrixServer::ServerProcess server(noBots);
    server.Start();
    OnlinePlayer player(server.HttpPort());
    SocialDriver a(player);
    ASSERT_TRUE(player.StartAndSignIn());
    // A new name first: the other side must see it.
    ASSERT_TRUE(a.Tap("PlayerCard"));
    ASSERT_TRUE(a.WaitShowing("LogMenu", 2s));
    ASSERT_TRUE(a.Fill("LogMenuNameField", u"Аня"));
    ASSERT_TRUE(a.Tap("LogMenuRename"));
    ASSERT_TRUE(a.Tap("LogMenuBack"));
    const std::int32_t own = Lettrix::userID;

    Peer b(server.HttpPort(), player.DataDir() / "peer.txt", a);
    const std::optional<std::string> signedIn = b.Do("signin");
    ASSERT_TRUE(signedIn) << b.Last();
    const std::int32_t their = std::stoi(Field(*signedIn, "id"));
    const std::u16string theirName = LettrixGame::Utf8ToUtf16(Field(*signedIn, "name")).value_or(u"");
    // B has a picture: A downloads it for the plate and the friends list.
    ASSERT_TRUE(b.Do("upload")) << b.Last();

    // They meet at a table; the other side sees the new name.
    ASSERT_TRUE(b.Do("findgame")) << b.Last();
    ASSERT_TRUE(player.FindOpponent(60s));
    ASSERT_TRUE(b.Do("waitboard 60")) << b.Last();
    EXPECT_EQ(Lettrix::opponentID, their);
    EXPECT_EQ(Lettrix::opponentName, theirName);
    EXPECT_EQ(Field(*b.Do("state"), "opponentName"), "Аня");
    EXPECT_TRUE(a.Until([&] { return !IsDefault(player, "Player2/AvatarFrame/Avatar"); }, 10s));
    EXPECT_TRUE(IsDefault(player, "Player1/AvatarFrame/Avatar"));

    // B offers friendship from the plate's window; A accepts in the window that opens.
    ASSERT_TRUE(b.Do("tap Player2")) << b.Last();
    ASSERT_TRUE(b.Do("waitshow OpponentActions 5")) << b.Last();
    ASSERT_TRUE(b.Do("shot social-opponent-actions")) << b.Last();
    ASSERT_TRUE(b.Do("tap OpponentActions/Action0")) << b.Last();
    ASSERT_TRUE(a.WaitShowing("FriendInviteWindow"));
    Shot(a, "social-friend-offer");
    ASSERT_TRUE(a.Tap("FriendInviteWindow/Action0"));
    ASSERT_TRUE(a.WaitMessage(theirName + u" теперь ваш друг"));
    ASSERT_TRUE(b.Do("waitmsg Аня теперь ваш друг")) << b.Last();
    EXPECT_TRUE(Lettrix::opponentIsFriend);

    // A likes B; the second like in the same game sends nothing.
    ASSERT_TRUE(a.Tap("Player2"));
    ASSERT_TRUE(a.WaitShowing("OpponentFriendActions", 2s));
    Shot(a, "social-opponent-friend-actions");
    ASSERT_TRUE(a.Tap("OpponentFriendActions/Action0"));
    ASSERT_TRUE(a.WaitMessage(theirName + u" получит лайк"));
    const std::string likesSql = "SELECT likes FROM accounts WHERE id = " + std::to_string(their);
    ASSERT_TRUE(a.Until([&] { return StoreValue(server.DataDir(), likesSql) == "1"; }));
    ASSERT_TRUE(a.Tap("OpponentFriendActions/Close"));
    ASSERT_TRUE(a.Tap("Player2"));
    ASSERT_TRUE(a.WaitShowing("OpponentFriendActions", 2s));
    auto* likeButton = player.App().Find("OpponentFriendActions/Action0")->GetComponent<Platform::Button>();
    EXPECT_FALSE(likeButton->IsInteractable());
    player.App().GetWorld().SendMessage("Client", "AddLike");  // even called directly
    a.For(1500ms);
    EXPECT_EQ(StoreValue(server.DataDir(), likesSql), "1");
    EXPECT_EQ(StoreValue(server.DataDir(), "SELECT count(*) FROM likes"), "1");
    EXPECT_EQ(Field(*b.Do("state"), "likes"), "1");
    ASSERT_TRUE(a.Tap("OpponentFriendActions/Close"));

    // Both leave the table; both friends lists show the other, online.
    ASSERT_TRUE(Surrender(a));
    Shot(a, "social-game-over");
    ASSERT_TRUE(ToMenu(a));
    ASSERT_TRUE(b.Do("tomenu")) << b.Last();
    ASSERT_TRUE(a.OpenFriends());
    ASSERT_TRUE(b.Do("friends")) << b.Last();
    EXPECT_EQ(a.RowStatus(their), u"В сети");
    EXPECT_TRUE(a.Until(
        [&] { return !IsDefault(player, "FriendsList/" + std::to_string(a.RowIndexOf(their)) + "/Frame/Picture"); },
        10s));
    EXPECT_EQ(*b.Do("rowstatus " + std::to_string(own)), "В сети");
    Shot(a, "social-friends-list");

    // On the menu the like is sent again, and the server's answer says it was given today.
    ASSERT_TRUE(a.TapRow(their));
    ASSERT_TRUE(a.WaitShowing("FriendActionsWindow", 2s));
    ASSERT_TRUE(a.Tap("FriendActionsWindow/Action1"));
    ASSERT_TRUE(a.WaitMessage(theirName + u" уже имеет ваш лайк"));
    EXPECT_EQ(StoreValue(server.DataDir(), likesSql), "1");
    ASSERT_TRUE(a.Tap("FriendActionsWindow/Close"));

    // A invites B from the list; B accepts and both sit at one table.
    ASSERT_TRUE(a.TapRow(their));
    ASSERT_TRUE(a.WaitShowing("FriendActionsWindow", 2s));
    Shot(a, "social-friend-actions");
    ASSERT_TRUE(a.Tap("FriendActionsWindow/Action0"));
    ASSERT_TRUE(a.WaitMessage(theirName + u" получит предложение играть"));
    ASSERT_TRUE(b.Do("waitshow PlayInviteWindow 20")) << b.Last();
    ASSERT_TRUE(b.Do("shot social-play-invite")) << b.Last();
    ASSERT_TRUE(b.Do("tap PlayInviteWindow/Action0")) << b.Last();
    ASSERT_TRUE(player.WaitForBoard(60s));
    const std::optional<std::string> seated = b.Do("waitboard 60");
    ASSERT_TRUE(seated) << b.Last();
    EXPECT_EQ(Field(*seated, "table"), std::to_string(player.Client()->tableID));
    EXPECT_EQ(Lettrix::opponentID, their);
    Shot(a, "social-plates");

    // A second invitation, declined.
    ASSERT_TRUE(Surrender(a));
    ASSERT_TRUE(ToMenu(a));
    ASSERT_TRUE(b.Do("tomenu")) << b.Last();
    ASSERT_TRUE(a.OpenFriends());
    ASSERT_TRUE(a.TapRow(their));
    ASSERT_TRUE(a.WaitShowing("FriendActionsWindow", 2s));
    ASSERT_TRUE(a.Tap("FriendActionsWindow/Action0"));
    ASSERT_TRUE(b.Do("waitshow PlayInviteWindow 20")) << b.Last();
    ASSERT_TRUE(b.Do("tap PlayInviteWindow/Action1")) << b.Last();
    ASSERT_TRUE(a.WaitMessage(theirName + u" отказался играть"));

    // B removes A by the row's own button; both lists agree.
    ASSERT_TRUE(b.Do("friends")) << b.Last();
    ASSERT_TRUE(b.Do("taprow " + std::to_string(own) + " Remove")) << b.Last();
    EXPECT_EQ(*b.Do("rows"), "0");
    ASSERT_TRUE(a.LeaveFriends());
    ASSERT_TRUE(a.Until([&] { return StoreValue(server.DataDir(), "SELECT count(*) FROM friendships") == "0"; }));
    ASSERT_TRUE(a.OpenFriends());
    EXPECT_EQ(a.ShownRows(), 0);
    ASSERT_TRUE(b.Do("leavefriends")) << b.Last();
    ASSERT_TRUE(b.Do("friends")) << b.Last();
    EXPECT_EQ(*b.Do("rows"), "0");

    // An offer by e-mail to an address nobody has.
    EXPECT_FALSE(player.App().Find("InviteByMail")->GetComponent<Platform::Button>()->IsInteractable());
    ASSERT_TRUE(a.Fill("FriendMail", u"nobody@example.ru"));
    a.For(100ms);
    ASSERT_TRUE(a.Tap("InviteByMail"));
    ASSERT_TRUE(a.WaitMessage(u"Ошибочный e-mail"));
    Shot(a, "social-mail-offer-refused");

    // B takes an e-mail address; A's offer to it shows in B's list, and B accepts it there.
    ASSERT_TRUE(b.Do("leavefriends")) << b.Last();
    ASSERT_TRUE(b.Do("tap PlayerCard")) << b.Last();
    ASSERT_TRUE(b.Do("tap ToRegistration")) << b.Last();
    for (const char* field : {"fill RegName Боря", "fill RegMail borya@example.ru", "fill RegPassword pass-word-7",
                              "fill RegPasswordAgain pass-word-7", "tap RegButton", "waitmsg Регистрация успешна"})
        ASSERT_TRUE(b.Do(field)) << b.Last();
    a.ForgetMessages();
    ASSERT_TRUE(a.Fill("FriendMail", u"Borya@Example.ru"));
    a.For(100ms);
    ASSERT_TRUE(a.Tap("InviteByMail"));
    ASSERT_TRUE(a.WaitMessage(u"Предложение дружбы отправлено"));
    // A is still B's opponent of the last table: the offer window opens over B's menu. B puts it
    // away and answers from the list instead.
    ASSERT_TRUE(b.Do("waitshow FriendInviteWindow 10")) << b.Last();
    ASSERT_TRUE(b.Do("tap FriendInviteWindow/Close")) << b.Last();
    ASSERT_TRUE(b.Do("friends")) << b.Last();
    EXPECT_EQ(*b.Do("rowstatus " + std::to_string(own)), "Хочет дружить");
    ASSERT_TRUE(b.Do("taprow " + std::to_string(own))) << b.Last();
    ASSERT_TRUE(b.Do("waitshow OpponentActions 5")) << b.Last();
    ASSERT_TRUE(b.Do("tap OpponentActions/Action0")) << b.Last();
    ASSERT_TRUE(a.WaitMessage(u"Боря теперь ваш друг"));
    // B's list is built again from the server's answer: A is a friend now, online.
    ASSERT_TRUE(b.Do("pump 1")) << b.Last();
    EXPECT_EQ(*b.Do("rowstatus " + std::to_string(own)), "В сети");
    EXPECT_EQ(StoreValue(server.DataDir(), "SELECT count(*) FROM friendships"), "1");
}

}  // namespace
}  // namespace OnlineTests
