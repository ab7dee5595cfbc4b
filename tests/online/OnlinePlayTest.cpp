// The app against a real lettrix-server on loopback (ephemeral ports, a fresh SQLite store):
// automatic registration and the stored digest, a whole game between two app instances (the
// second in its own process), a game against a server bot, a word the server refuses, that word
// suggested and accepted by the operator, and the app without a server.
#include "tests/online/OnlinePlayer.h"
#include "tests/online/StoreValue.h"
#include "tests/server/ServerProcess.h"

#include "engine/Letters.h"
#include "engine/Utf.h"

#include "engine/ContentFiles.h"
#include "game/DictionaryCache.h"

#include "connector/SocketConnector.h"

#include "platform/Log.h"
#include "platform/SettingsStore.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <fstream>
#include <sstream>

extern char** environ;

namespace OnlineTests {
namespace {

std::string FileText(const std::filesystem::path& path) {
    std::ifstream file(path);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

// The second player, run as its own program; its printed lines are kept in a file.
class PlayerProcess {
public:
    PlayerProcess(std::uint16_t httpPort, const std::filesystem::path& output,
                  std::optional<std::filesystem::path> copyFrom = std::nullopt)
        : output_(output) {
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        std::vector<std::string> args = {LETTRIX_ONLINE_PLAYER, std::to_string(httpPort)};
        if (copyFrom) args.push_back(copyFrom->string());
        std::vector<char*> argv;
        for (std::string& arg : args) argv.push_back(arg.data());
        argv.push_back(nullptr);
        if (posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), environ) != 0) pid_ = -1;
        posix_spawn_file_actions_destroy(&actions);
    }
    ~PlayerProcess() {
        if (pid_ > 0) {
            kill(pid_, SIGKILL);
            Wait();
        }
    }
    bool IsStarted() const { return pid_ > 0; }
    bool HasExited() {
        if (pid_ <= 0) return true;
        int status = 0;
        if (waitpid(pid_, &status, WNOHANG) != pid_) return false;
        exitCode_ = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        pid_ = -1;
        return true;
    }
    int Wait() {
        int status = 0;
        if (pid_ > 0 && waitpid(pid_, &status, 0) == pid_) exitCode_ = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        pid_ = -1;
        return exitCode_;
    }
    int ExitCode() const { return exitCode_; }
    std::string Output() const { return FileText(output_); }

private:
    std::filesystem::path output_;
    pid_t pid_ = -1;
    int exitCode_ = -1;
};

int FieldOf(const std::string& line, const std::string& key) {
    const std::size_t at = line.find(key + "=");
    return at == std::string::npos ? -999 : std::atoi(line.c_str() + at + key.size() + 1);
}

std::string ResultLine(const std::string& output) {
    const std::size_t at = output.find("result ");
    return at == std::string::npos ? "" : output.substr(at, output.find('\n', at) - at);
}

// A server bot after 0.3 s of waiting that thinks half a second to a second, so that a whole
// game also lets the app's own animations and clocks run between the moves.
const std::map<std::string, std::string> botSettings = {{"bot_delay_min", "0.5"}, {"bot_delay_max", "1"}};

TEST(OnlineSignIn, AFirstStartRegistersAndTheNextSignsInByTheStoredDigest) {
    LettrixServer::ServerProcess server;
    server.Start();
    std::int32_t account = 0;
    {
        OnlinePlayer player(server.HttpPort());
        ASSERT_TRUE(player.StartAndSignIn());
        account = Lettrix::userID;
        EXPECT_GT(account, 0);
        EXPECT_EQ(player.App().App().Settings().GetInt("UserID", 0), account);
        // The digest is in the 0600 credential file only.
        const std::filesystem::path credentials = player.DataDir() / "credentials";
        ASSERT_TRUE(std::filesystem::exists(credentials));
        EXPECT_EQ(std::filesystem::status(credentials).permissions() & std::filesystem::perms::all,
                  std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
        EXPECT_NE(FileText(credentials).find("PasswordHash"), std::string::npos);
        player.PumpFor(100ms);  // the settings file is written at the end of a frame
        EXPECT_EQ(FileText(player.DataDir() / "settings.txt").find("PasswordHash"), std::string::npos);
        EXPECT_EQ(StoreValue(server.DataDir(), "SELECT count(*) FROM accounts"), "1");

        // The same app started again: the same account, by the stored digest.
        player.Restart();
        ASSERT_TRUE(player.Pump([&] { return player.IsSignedIn(); }));
        EXPECT_EQ(Lettrix::userID, account);
        EXPECT_EQ(StoreValue(server.DataDir(), "SELECT count(*) FROM accounts"), "1");
    }
}

TEST(OnlineSignIn, WithoutAServerTheAppPlaysOfflineAndSaysSo) {
    // Nothing listens on port 1 of loopback: the port list fails and so does the connection.
    OnlinePlayer player(1);
    player.Harness().StartFromSplash();
    player.PumpFor(1500ms);
    EXPECT_FALSE(player.IsSignedIn());
    ASSERT_NE(player.Client()->showString, nullptr);
    EXPECT_EQ(player.Client()->showString->text, u"Сервер не отвечает: игра без сети");
    EXPECT_TRUE(player.Harness().StartOfflineGameFromMenu("PlayComputer"));
}

TEST(OnlineGame, TwoPlayersFindEachOtherAndPlayToTheEnd) {
    // No server bot while the two look for each other.
    LettrixServer::ServerProcess server(std::map<std::string, std::string>{{"bot_after_seconds", "120"}});
    server.Start();
    OnlinePlayer player(server.HttpPort());
    ASSERT_TRUE(player.StartAndSignIn());
    PlayerProcess other(server.HttpPort(), player.DataDir() / "other.txt");
    ASSERT_TRUE(other.IsStarted());
    ASSERT_TRUE(
        player.Pump([&] { return other.Output().find("signed-in") != std::string::npos || other.HasExited(); }, 30s));
    ASSERT_TRUE(player.FindOpponent(60s)) << other.Output();
    EXPECT_FALSE(Lettrix::isServerBot);
    int ownMoves = 0;
    ASSERT_TRUE(player.PlayToEnd(&ownMoves)) << other.Output();
    EXPECT_GT(ownMoves, 0);
    player.PumpFor(500ms);
    ASSERT_TRUE(player.Pump([&] { return other.HasExited(); }, 60s));
    ASSERT_EQ(other.ExitCode(), 0) << other.Output();

    const std::string theirs = ResultLine(other.Output());
    ASSERT_FALSE(theirs.empty()) << other.Output();
    LettrixGame::Game* game = player.Screen();
    ASSERT_NE(game, nullptr);
    const int ownStatus = Lettrix::gameOverStatus;
    const int theirStatus = FieldOf(theirs, "status");
    // Won against lost, or a draw on both sides; the scores are the same two numbers.
    if (ownStatus == -1) EXPECT_EQ(theirStatus, -1);
    else EXPECT_EQ(ownStatus + theirStatus, 1) << theirs;
    EXPECT_EQ(std::to_string(FieldOf(theirs, "score")), LettrixGame::Utf16ToUtf8(game->botScores->text)) << theirs;
    EXPECT_EQ(std::to_string(FieldOf(theirs, "opponent")), LettrixGame::Utf16ToUtf8(game->playerScores->text))
        << theirs;

    // The store has the game and the experience each side shows.
    const int own = Lettrix::userID;
    const int their = FieldOf(theirs, "account");
    EXPECT_EQ(StoreValue(server.DataDir(), "SELECT count(*) FROM games"), "1");
    const std::string ownResult =
        StoreValue(server.DataDir(), "SELECT CASE WHEN player0 = " + std::to_string(own) +
                                         " THEN result0 WHEN result0 = -1 THEN -1 ELSE 1 - result0 END FROM games");
    EXPECT_EQ(ownResult, std::to_string(ownStatus));
    EXPECT_EQ(StoreValue(server.DataDir(), "SELECT exp FROM accounts WHERE id = " + std::to_string(own)),
              std::to_string(Lettrix::userExp));
    EXPECT_EQ(StoreValue(server.DataDir(), "SELECT exp FROM accounts WHERE id = " + std::to_string(their)),
              std::to_string(FieldOf(theirs, "exp")));
}

TEST(OnlineGame, ALonePlayerGetsAServerBotAndPlaysToTheEnd) {
    // The test server's bot answers within 50 ms: when it moves first, its word often comes
    // before the game screen has started, and the game must still go on.
    LettrixServer::ServerProcess server;
    server.Start();
    OnlinePlayer player(server.HttpPort());
    ASSERT_TRUE(player.StartAndSignIn());
    ASSERT_TRUE(player.FindOpponent());
    EXPECT_TRUE(Lettrix::isServerBot);
    int ownMoves = 0;
    ASSERT_TRUE(player.PlayToEnd(&ownMoves)) << server.Log();
    EXPECT_GT(ownMoves, 0);
    EXPECT_GE(Lettrix::gameOverStatus, -1);
    player.PumpFor(300ms);
    EXPECT_EQ(StoreValue(server.DataDir(), "SELECT count(*) FROM games"), "1");
    EXPECT_EQ(StoreValue(server.DataDir(), "SELECT exp FROM accounts WHERE id = " + std::to_string(Lettrix::userID)),
              std::to_string(Lettrix::userExp));
}

std::u16string WordsAndScores(OnlinePlayer& player) {
    LettrixGame::Game* game = player.Screen();
    if (game == nullptr) return u"no board";
    return game->playerWords->text + u"|" + game->botWords->text + u"|" + game->playerScores->text + u"|" +
           game->botScores->text;
}

// A move as a person can enter it online, where the app leaves the dictionary to the server: a
// hard sign in a free cell other than `avoid`, traced with a letter beside it. No word starts
// with "ъ".
std::optional<LettrixGame::Turn> HardSignMove(const LettrixGame::Turn& avoid) {
    const LettrixGame::Grid<char16_t>& field = *Lettrix::field;
    const LettrixGame::Grid<int32_t>& colors = *Lettrix::colors;
    for (int x = 0; x < field.Width(); ++x) {
        for (int y = 0; y < field.Height(); ++y) {
            if (colors(x, y) != 1 || (x == avoid.i && y == avoid.j)) continue;
            for (const auto& [nx, ny] : {std::pair{x - 1, y}, {x + 1, y}, {x, y - 1}, {x, y + 1}})
                if (field.Contains(nx, ny) && field(nx, ny) != LettrixGame::emptyCell)
                    return LettrixGame::Turn{u'ъ', x, y, std::u16string{u'ъ', field(nx, ny)}};
        }
    }
    return std::nullopt;
}

bool IsInMainList(const std::u16string& word) {
    const std::u16string list = u"\n" + *LettrixGame::ShippedWordList(LettrixGame::fullWordListFile);
    return list.find(u"\n" + word + u"\n") != std::u16string::npos;
}

TEST(OnlineGame, AWordTheServerDoesNotKnowOpensTheNoWordWindowAndTheMoveStaysOpen) {
    // A bot that thinks two to three seconds: this test waits for at most two of its moves.
    LettrixServer::ServerProcess server(
        std::map<std::string, std::string>{{"bot_delay_min", "2"}, {"bot_delay_max", "3"}});
    server.Start();
    OnlinePlayer player(server.HttpPort());
    ASSERT_TRUE(player.StartAndSignIn());
    ASSERT_TRUE(player.FindOpponent());
    ASSERT_TRUE(player.Pump([&] { return player.IsOwnMove(); }, 30s)) << server.Log();
    const int movesBefore = player.AppliedMoves();
    const std::u16string before = WordsAndScores(player);
    Lettrix::difficulty = 3;
    const std::optional<LettrixGame::Turn> real = Lettrix::GetTurn();
    ASSERT_TRUE(real.has_value());
    const std::optional<LettrixGame::Turn> bad = HardSignMove(*real);
    ASSERT_TRUE(bad.has_value());
    ASSERT_FALSE(IsInMainList(bad->wrd));

    // Entered through the pointer and sent with OK; the server refuses it.
    GameTests::GameDriver driver(player.App());
    driver.PlayMove(*bad);
    ASSERT_TRUE(player.Pump([&] { return player.Harness().IsShowing("NoWordWindow"); }, 10s)) << server.Log();
    EXPECT_EQ(player.Harness().Label("NoWordWindow/Title"), u"Нет такого слова");
    EXPECT_TRUE(player.Harness().IsShowing("BlockRect"));
    // Nothing was played: no echo, no score, the move is still the player's.
    player.PumpFor(500ms);
    EXPECT_EQ(player.AppliedMoves(), movesBefore);
    EXPECT_EQ(WordsAndScores(player), before);
    EXPECT_TRUE(player.Screen()->isPlayerTurn);

    // The notice closes and the player makes a real word on the same turn (choosing its cell
    // takes the hard sign off the board), which is echoed.
    ASSERT_TRUE(player.App().Tap("NoWordWindow/Close"));
    EXPECT_FALSE(player.Harness().IsShowing("NoWordWindow"));
    driver.EnterMove(*real);
    EXPECT_EQ((*Lettrix::field)(bad->i, bad->j), LettrixGame::emptyCell);
    EXPECT_EQ(driver.Label("Word"), real->wrd);
    driver.PressOk();
    // The bot may answer at once, so the echo is looked for in the player's own list.
    ASSERT_TRUE(
        player.Pump([&] { return player.Screen()->playerWords->text.find(real->wrd) != std::u16string::npos; }, 10s))
        << server.Log();
    EXPECT_FALSE(player.Harness().IsShowing("NoWordWindow"));
}

// The server's program run as the operator runs it, on the test server's store; its output.
std::string RunOperatorCommand(const LettrixServer::ServerProcess& server, const std::string& args, int* status) {
    const std::filesystem::path out = server.DataDir() / "operator.txt";
    const std::string command = std::string(LETTRIX_SERVER_BINARY) + " " + args + " --config " +
                                (server.DataDir() / "server.conf").string() + " --data-dir " +
                                server.DataDir().string() + " > " + out.string() + " 2>&1";
    const int raw = std::system(command.c_str());
    *status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    return FileText(out);
}

TEST(OnlineGame, ASuggestedWordTheOperatorAcceptsIsThenAcceptedInTheGame) {
    LettrixServer::ServerProcess server(
        std::map<std::string, std::string>{{"bot_delay_min", "2"}, {"bot_delay_max", "3"}});
    server.Start();
    OnlinePlayer player(server.HttpPort());
    ASSERT_TRUE(player.StartAndSignIn());
    ASSERT_TRUE(player.FindOpponent());
    ASSERT_TRUE(player.Pump([&] { return player.IsOwnMove(); }, 30s)) << server.Log();
    Lettrix::difficulty = 3;
    const std::optional<LettrixGame::Turn> real = Lettrix::GetTurn();
    ASSERT_TRUE(real.has_value());
    const std::optional<LettrixGame::Turn> bad = HardSignMove(*real);
    ASSERT_TRUE(bad.has_value());
    ASSERT_FALSE(IsInMainList(bad->wrd));
    const std::string word = LettrixGame::Utf16ToUtf8(bad->wrd);

    // Refused, then suggested from the no-word window.
    GameTests::GameDriver driver(player.App());
    driver.PlayMove(*bad);
    ASSERT_TRUE(player.Pump([&] { return player.Harness().IsShowing("NoWordWindow"); }, 10s)) << server.Log();
    ASSERT_TRUE(player.App().Tap("NoWordWindow/SuggestWord"));
    EXPECT_FALSE(player.Harness().IsShowing("NoWordWindow"));
    EXPECT_EQ(player.Harness().Label("Message/Text"), u"Слово «" + bad->wrd + u"» отправлено на проверку");
    const std::string count = "SELECT count(*) FROM word_suggestions WHERE word = '" + word + "'";
    ASSERT_TRUE(player.Pump([&] { return StoreValue(server.DataDir(), count) == "1"; }, 10s)) << server.Log();

    // The operator lists and accepts it; the running server takes it into its move check.
    int status = -1;
    const std::string listed = RunOperatorCommand(server, "suggestions list", &status);
    EXPECT_EQ(status, 0) << listed;
    EXPECT_EQ(listed.substr(0, word.size() + 3), word + "\t1\t") << listed;
    const std::string accepted = RunOperatorCommand(server, "suggestions accept " + word, &status);
    EXPECT_EQ(status, 0) << accepted;
    ASSERT_TRUE(player.Pump([&] { return server.Log().find("1 accepted words join") != std::string::npos; }, 10s))
        << server.Log();
    EXPECT_EQ(RunOperatorCommand(server, "suggestions list", &status), "");

    // The same move again, now echoed as played.
    ASSERT_TRUE(player.App().Tap("Cancel"));
    player.App().RunFrames(2);
    driver.PlayMove(*bad);
    ASSERT_TRUE(
        player.Pump([&] { return player.Screen()->playerWords->text.find(bad->wrd) != std::u16string::npos; }, 10s))
        << server.Log();
    EXPECT_FALSE(player.Harness().IsShowing("NoWordWindow"));
}

// The words played so far. A rejoined table's list also holds its skips ("..."), which keep
// each side's words on its own list; the live game never stores them.
std::string UsedWords() {
    std::string used;
    for (int k = 0; k <= Lettrix::lastWord; ++k) {
        const std::u16string& word = Lettrix::words[static_cast<std::size_t>(k)];
        if (word != LettrixGame::skipMarker) used += LettrixGame::Utf16ToUtf8(word) + " ";
    }
    return used;
}

// A game against a server bot two moves in, the player to move again, as it stood then.
struct MidGame {
    std::int32_t account = 0;
    std::int32_t table = 0;
    std::u16string wordsAndScores;
    std::string usedWords;
};

void PlayTwoMoves(OnlinePlayer& player, LettrixServer::ServerProcess& server, MidGame& game) {
    ASSERT_TRUE(player.StartAndSignIn());
    ASSERT_TRUE(player.FindOpponent());
    game.account = Lettrix::userID;
    game.table = player.Client()->tableID;
    for (int move = 0; move < 2; ++move) {
        ASSERT_TRUE(player.Pump([&] { return player.IsOwnMove(); }, 30s)) << server.Log();
        ASSERT_TRUE(player.PlayOneMove());
    }
    ASSERT_TRUE(player.Pump([&] { return player.IsOwnMove(); }, 30s));
    game.wordsAndScores = WordsAndScores(player);
    game.usedWords = UsedWords();
}

// Two moves into a game against a server bot the connection is cut; the app connects and signs
// in again by itself, rejoins the table with its board, scores and used words, and plays on.
void PlayThroughALostConnection(LettrixServer::ServerProcess& server, const std::function<void(OnlinePlayer&)>& cut) {
    OnlinePlayer player(server.HttpPort());
    MidGame game;
    ASSERT_NO_FATAL_FAILURE(PlayTwoMoves(player, server, game));
    const std::int32_t account = game.account;
    const std::u16string& before = game.wordsAndScores;
    const std::string& usedBefore = game.usedWords;

    const LettrixGame::Game* oldScreen = player.Screen();
    cut(player);
    ASSERT_TRUE(player.Pump(
        [&] {
            return !Lettrix::isLoggedIn;  // the connection task connects again
        },
        20s));
    ASSERT_TRUE(player.Pump([&] { return player.IsSignedIn(); }, 40s)) << server.Log();
    EXPECT_EQ(Lettrix::userID, account) << "signed in again with the stored digest";
    // The server sends the table again and the board is built anew from its moves.
    ASSERT_TRUE(player.Pump([&] { return player.Screen() != oldScreen; }, 20s));
    ASSERT_TRUE(player.WaitForBoard());
    ASSERT_TRUE(player.Pump([&] { return player.IsOwnMove() && WordsAndScores(player) == before; }, 20s))
        << LettrixGame::Utf16ToUtf8(WordsAndScores(player));
    EXPECT_EQ(UsedWords(), usedBefore);
    ASSERT_TRUE(player.PlayToEnd());
    player.PumpFor(300ms);
    EXPECT_EQ(StoreValue(server.DataDir(), "SELECT count(*) FROM games"), "1");
}

TEST(OnlineGame, ALostConnectionIsRebuiltAndTheTableRejoined) {
    LettrixServer::ServerProcess server(botSettings);
    server.Start();
    // The app's side goes; the server sees its socket closed.
    PlayThroughALostConnection(server, [](OnlinePlayer& player) { player.Client()->sConnector->Kill(); });
}

TEST(OnlineGame, AServerKilledMidGameIsFoundAgainAndTheTableRejoinedFromItsCheckpoint) {
    LettrixServer::ServerProcess server(botSettings);
    server.Start();
    server.KeepPortsOnRestart();
    // The server's side goes: killed at once, every socket closed, then started again on the same
    // ports with the running table read back from its checkpoint.
    PlayThroughALostConnection(server, [&server](OnlinePlayer& player) {
        player.PumpFor(100ms);  // the last move's checkpoint is written within a tick
        ASSERT_EQ(server.Stop(SIGKILL), 128 + SIGKILL);
        server.Start();
    });
}

// The window is closed mid-game and the app started again on the same data folder: signed in,
// it rejoins the stored table, is back on the board with its words, scores and the server's move
// clock, and plays the game to its end; a finished game is not rejoined at the next start.
TEST(OnlineGame, AnAppClosedMidGameIsBackAtTheTableWhenStartedAgain) {
    LettrixServer::ServerProcess server(botSettings);
    server.Start();
    OnlinePlayer player(server.HttpPort());
    MidGame game;
    ASSERT_NO_FATAL_FAILURE(PlayTwoMoves(player, server, game));
    ASSERT_GT(game.table, 0);
    EXPECT_EQ(player.App().App().Settings().GetInt("TableID", 0), game.table);

    // As the program does when its window closes, then a new start on the same folder.
    player.Client()->OnApplicationQuit();
    player.Restart();
    ASSERT_TRUE(player.WaitForBoard(60s)) << server.Log();
    EXPECT_EQ(Lettrix::userID, game.account);
    EXPECT_EQ(player.Client()->tableID, game.table);
    ASSERT_TRUE(player.Pump([&] { return player.IsOwnMove() && WordsAndScores(player) == game.wordsAndScores; }, 20s))
        << LettrixGame::Utf16ToUtf8(WordsAndScores(player));
    EXPECT_EQ(UsedWords(), game.usedWords);
    // The move's start comes from the server's clock, asked for once the board was up (the
    // board's own start would have reset it to the table's start).
    ASSERT_TRUE(player.Pump([] { return Lettrix::realTurnStart != Lettrix::gameStart; }, 20s));
    EXPECT_NE(player.Harness().Label("Time"), u"--:--");

    ASSERT_TRUE(player.PlayToEnd()) << server.Log();
    player.PumpFor(300ms);
    EXPECT_EQ(StoreValue(server.DataDir(), "SELECT count(*) FROM games"), "1");
    ASSERT_TRUE(player.Pump([&] { return !player.App().App().Settings().HasKey("TableID"); }, 10s));
    player.Restart();
    ASSERT_TRUE(player.Pump([&] { return player.IsSignedIn(); }, 40s));
    player.PumpFor(1s);
    EXPECT_EQ(player.App().ActiveScene(), "NewMenu");
}

// A stored table that the server does not have (never had, or lost without its checkpoint) is
// dropped without a word, and the app plays on from the menu.
TEST(OnlineGame, ATableTheServerDoesNotHaveIsForgottenQuietly) {
    LettrixServer::ServerProcess server(botSettings);
    server.Start();
    OnlinePlayer player(server.HttpPort());
    ASSERT_TRUE(player.StartAndSignIn());
    player.App().App().Settings().SetInt("TableID", 987654);
    player.PumpFor(100ms);  // the settings file is written at the end of a frame
    player.Restart();
    ASSERT_TRUE(player.Pump([&] { return !player.App().App().Settings().HasKey("TableID"); }, 40s)) << server.Log();
    ASSERT_TRUE(player.Pump([&] { return player.IsSignedIn(); }, 40s));
    player.PumpFor(1s);
    EXPECT_EQ(player.App().ActiveScene(), "NewMenu");
    EXPECT_EQ(player.Client()->tableID, 0);
    EXPECT_FALSE(player.Harness().IsShowing("Message"))
        << LettrixGame::Utf16ToUtf8(player.Harness().Label("Message/Text"));
    EXPECT_FALSE(player.Harness().IsShowing("BlockRect"));
    ASSERT_TRUE(player.FindOpponent());
}

TEST(OnlineGame, ASurrenderEndsTheGameAndARematchStartsTheNextOfTheSeries) {
    LettrixServer::ServerProcess server(botSettings);
    server.Start();
    OnlinePlayer player(server.HttpPort());
    ASSERT_TRUE(player.StartAndSignIn());
    ASSERT_TRUE(player.FindOpponent());
    ASSERT_TRUE(player.App().Tap("Surrender"));
    ASSERT_TRUE(GameTests::AnswerQuestion(player.App(), true));
    ASSERT_TRUE(player.Pump([&] { return player.IsGameOver(); }));
    EXPECT_EQ(Lettrix::gameOverStatus, 0);
    EXPECT_EQ(Lettrix::defeat, 1);
    // The server's result carries no reason; the app knows its own surrender.
    EXPECT_EQ(GameTests::GameDriver(player.App()).Label("GameOver/Reason"), u"Вы сдались");
    ASSERT_TRUE(player.Pump([&] { return StoreValue(server.DataDir(), "SELECT count(*) FROM games") == "1"; }));
    const std::int32_t firstTable = player.Client()->tableID;

    // The server bot accepts a rematch: a new table, the series score kept.
    ASSERT_TRUE(player.App().Tap("OKPlayAgain"));
    ASSERT_TRUE(player.Pump([&] { return player.Client()->tableID != firstTable; }));
    ASSERT_TRUE(player.WaitForBoard());
    EXPECT_FALSE(player.IsGameOver());
    EXPECT_EQ(Lettrix::defeat, 1);

    // Declined this time: back to the menu, and a new search starts a new series.
    ASSERT_TRUE(player.App().Tap("Surrender"));
    ASSERT_TRUE(GameTests::AnswerQuestion(player.App(), true));
    ASSERT_TRUE(player.Pump([&] { return player.IsGameOver(); }));
    EXPECT_EQ(Lettrix::defeat, 2);
    ASSERT_TRUE(player.App().Tap("OKToMenu"));
    ASSERT_TRUE(player.Pump([&] { return player.App().ActiveScene() == "NewMenu"; }));
    EXPECT_EQ(Lettrix::win, 0);
    EXPECT_EQ(Lettrix::defeat, 0);
    player.PumpFor(500ms);
    EXPECT_EQ(player.App().ActiveScene(), "NewMenu") << "no rematch table after the refusal";
    ASSERT_TRUE(player.FindOpponent());
    EXPECT_EQ(StoreValue(server.DataDir(), "SELECT count(*) FROM games"), "2");
}

TEST(OnlineSignIn, TheSameAccountOnASecondDeviceSendsTheFirstToTheOtherDeviceWindow) {
    LettrixServer::ServerProcess server;
    server.Start();
    OnlinePlayer player(server.HttpPort());
    ASSERT_TRUE(player.StartAndSignIn());
    player.PumpFor(200ms);  // the settings file is written at the end of a frame
    PlayerProcess other(server.HttpPort(), player.DataDir() / "other.txt", player.DataDir());
    ASSERT_TRUE(player.Pump([&] { return player.Harness().IsShowing("ConnectOtherDevice"); }, 30s)) << other.Output();
    EXPECT_EQ(other.Wait(), 0) << other.Output();
    EXPECT_NE(other.Output().find("signed-in account=" + std::to_string(Lettrix::userID)), std::string::npos)
        << other.Output();
    // The first app stays offline: its connection task has ended.
    player.PumpFor(2s);
    EXPECT_TRUE(player.Client()->noConnection);
    EXPECT_FALSE(player.Client()->IsConnectTaskRunning());
    EXPECT_TRUE(player.Harness().IsShowing("ConnectOtherDevice"));
}

}  // namespace
}  // namespace OnlineTests
