// Several network threads: players whose seats live on different threads, a rejoin from another
// thread, a surrender racing a move, what /health and /metrics say after a game, and the
// listeners every thread has on the game port.
#include "tests/server/LoopbackFixture.h"
#include "tests/server/RawHttp.h"

#include "server/Shards.h"

#include <sched.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <thread>

namespace LettrixServer {
namespace {

using namespace LettrixGame;

// A value of /metrics by its name with labels, e.g. lettrix_moves_total or
// lettrix_shard_connections{shard="1"}; -1 when it is not there.
double Metric(const std::string& text, const std::string& name) {
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line)) {
        if (line.rfind(name + " ", 0) == 0) return std::stod(line.substr(name.size() + 1));
    }
    return -1;
}

class ShardsTest : public LoopbackServerTest {
protected:
    // Four network threads whatever the suite runs with: connections take them in turn, so the
    // first three connections of a test are on three different threads.
    ShardsTest() : LoopbackServerTest({{"bot_after_seconds", "30"}, {"threads", "4"}}) {}

    std::string Metrics() { return BodyOf(Exchange(server_.HttpPort(), AppGet("/metrics", server_.HttpPort()))); }
    // Waits until /metrics shows the value (gauges follow the game a moment later).
    bool MetricReaches(const std::string& name, double value) {
        return Eventually([&] { return Metric(Metrics(), name) == value; });
    }
    std::string ShardConnections(int shard) {
        return "lettrix_shard_connections{shard=\"" + std::to_string(shard) + "\"}";
    }
    // The threads holding at least one connection now.
    std::set<int> BusyShards() {
        const std::string text = Metrics();
        std::set<int> busy;
        for (int shard = 0; shard < 4; ++shard) {
            if (Metric(text, ShardConnections(shard)) > 0) busy.insert(shard);
        }
        return busy;
    }
    // Waits until that many threads hold connections.
    bool ShardsBusyReach(std::size_t count) {
        return Eventually([&] { return BusyShards().size() == count; });
    }

    std::pair<Player*, Player*> ByTurn(Player& a, Player& b) {
        return a.table->isMyMove ? std::pair{&a, &b} : std::pair{&b, &a};
    }
};

TEST_F(ShardsTest, SeatsOnTwoThreadsPlayAWholeGameWithEveryEchoInOrder) {
    Player a = NewPlayer();
    Player b = NewPlayer();
    ASSERT_TRUE(ShardsBusyReach(2));  // one connection on each of two threads
    SeatTogether(a, b);
    auto [mover, other] = ByTurn(a, b);
    std::vector<std::u16string> played;
    std::map<Player*, EndGameMessage> ends;
    for (int turn = 0; turn < 60 && ends.empty(); ++turn) {
        // The move, then a request of the table's thread and one of the hub right behind it:
        // each answer comes after the echo, in the order asked.
        const std::optional<PlannedMove> planned = mover->table->FindMove();
        const PlannedMove move = planned.value_or(PlannedMove{-1, -1, u' ', u"..."});
        (*mover)->Send(PlayerMoveRequest{move.row, move.column, move.c, move.word, 0, 0, mover->table->tableID});
        (*mover)->Send(GetMoveTimeRequest{mover->table->tableID});
        (*mover)->Send(FriendsGetRequest{});
        std::vector<ServerMessage> seen;
        const auto answers = [&seen] {
            return std::count_if(seen.begin(), seen.end(),
                                 [](const ServerMessage& m) { return !std::holds_alternative<EndGameMessage>(m); });
        };
        while (answers() < 3) {
            const auto more = (*mover)->Collect(200ms);
            if (more.empty()) break;
            seen.insert(seen.end(), more.begin(), more.end());
        }
        if (!seen.empty() && std::holds_alternative<EndGameMessage>(seen[0])) {
            // The previous move ended the game (its result came after that turn's look): this
            // move was for a finished table.
            ends[mover] = std::get<EndGameMessage>(seen[0]);
            break;
        }
        played.push_back(move.word);
        // The echo, the move clock, the friends list, in that order; a game that ends with this
        // move adds its result behind the echo (when the store has it: anywhere after the echo).
        std::vector<std::size_t> kinds;
        for (const ServerMessage& message : seen) {
            if (const auto* result = std::get_if<EndGameMessage>(&message)) {
                EXPECT_FALSE(kinds.empty()) << "turn " << turn << ": the result before the echo";
                ends[mover] = *result;
            } else {
                kinds.push_back(message.index());
            }
        }
        const std::vector<std::size_t> expected = {ServerMessage(PlayerMoveMessage{}).index(),
                                                   ServerMessage(GetMoveTimeMessage{}).index(),
                                                   ServerMessage(FriendsGetMessage{}).index()};
        ASSERT_EQ(kinds, expected) << "turn " << turn;
        const auto& echo = std::get<PlayerMoveMessage>(seen[0]);
        EXPECT_EQ(echo.mover, 0);
        EXPECT_EQ(echo.word, move.word);
        mover->table->Apply(echo);
        const auto seenByOther = (*other)->WaitFor<PlayerMoveMessage>();
        ASSERT_TRUE(seenByOther.has_value()) << "turn " << turn;
        EXPECT_EQ(seenByOther->mover, 1);
        EXPECT_EQ(seenByOther->word, move.word);
        other->table->Apply(*seenByOther);
        if (ends.empty()) {
            if (const auto end = (*mover)->WaitFor<EndGameMessage>(30ms)) ends[mover] = *end;
        }
        std::swap(mover, other);
    }
    ASSERT_FALSE(ends.empty());
    for (Player* player : {&a, &b}) {
        if (ends.contains(player)) continue;
        const auto end = (**player).WaitFor<EndGameMessage>();
        ASSERT_TRUE(end.has_value());
        ends[player] = *end;
    }
    if (ends[&a].result == -1) {
        EXPECT_EQ(ends[&b].result, -1);
    } else {
        EXPECT_EQ(ends[&a].result + ends[&b].result, 1);
    }
    // Both saw every move, in the order played.
    EXPECT_EQ(a.table->turns, played);
    EXPECT_EQ(b.table->turns, played);
}

TEST_F(ShardsTest, APlayerRejoinsFromAnotherThreadAndPlaysOn) {
    Player a = NewPlayer();
    Player b = NewPlayer();
    SeatTogether(a, b);
    auto [first, second] = ByTurn(a, b);
    PlayOnce(*first, second);
    // The second player's connection drops; its new one is the third connection, on a third
    // thread, where neither the table nor the other player lives.
    ASSERT_TRUE(ShardsBusyReach(2));
    const std::set<int> before = BusyShards();
    const int32_t id = (*second)->AccountId();
    const std::u16string token = (*second)->TokenHex();
    auto back = Connect();
    ASSERT_TRUE(back->SignIn(id, token));  // the old connection is let go for this one
    ASSERT_TRUE(ShardsBusyReach(2));
    std::set<int> after = BusyShards();
    for (const int shard : before) after.erase(shard);
    EXPECT_EQ(after.size(), 1u) << "the rejoin came in on a thread of its own";
    back->Send(TableReconnectRequest{id, second->table->tableID});
    const auto full = back->WaitFor<FullTableInfoMessage>();
    ASSERT_TRUE(full.has_value());
    EXPECT_EQ(full->cheyHod, 0);
    EXPECT_EQ(full->words, first->table->turns);
    // It plays on from the new thread; both see the echo.
    second->client = std::move(back);
    PlayOnce(*second, first);
    PlayOnce(*first, second);
    EXPECT_EQ(first->table->turns, second->table->turns);
    EXPECT_EQ(first->table->turns.size(), 3u);
}

TEST_F(ShardsTest, ASurrenderRacingAMoveEndsTheGameOnceForBoth) {
    Player a = NewPlayer();
    Player b = NewPlayer();
    for (int round = 0; round < 6; ++round) {
        SCOPED_TRACE(round);
        SeatTogether(a, b);
        auto [mover, folder] = ByTurn(a, b);
        // The mover's word and the other seat's surrender leave at the same moment, from
        // connections on two threads, for the table on a third or one of them.
        const PlannedMove move = mover->table->FindMove().value_or(PlannedMove{-1, -1, u' ', u"..."});
        std::thread surrender([&, folder = folder] { (*folder)->Send(UserFoldRequest{0, 0, folder->table->tableID}); });
        (*mover)->Send(PlayerMoveRequest{move.row, move.column, move.c, move.word, 0, 0, mover->table->tableID});
        surrender.join();
        const auto folderEnd = (*folder)->WaitFor<EndGameMessage>();
        const auto moverEnd = (*mover)->WaitFor<EndGameMessage>();
        ASSERT_TRUE(folderEnd && moverEnd);
        EXPECT_EQ(folderEnd->result, 0);
        EXPECT_EQ(moverEnd->result, 1);
        // The move went through before the surrender for both or for neither.
        const bool moverSawEcho = (*mover)->Receives<PlayerMoveMessage>(100ms);
        const bool folderSawEcho = (*folder)->Receives<PlayerMoveMessage>(100ms);
        EXPECT_EQ(moverSawEcho, folderSawEcho);
        // Anything else for the mover is its result once more, never another result.
        for (const ServerMessage& message : (*mover)->Collect(100ms)) {
            if (const auto* again = std::get_if<EndGameMessage>(&message)) {
                EXPECT_EQ(again->result, 1);
            }
        }
        (*folder)->Collect(50ms);
    }
    EXPECT_TRUE(MetricReaches("lettrix_games_finished_total", 6));
}

TEST_F(ShardsTest, ConnectionsTakeTheThreadsInTurnWhicheverListenerAcceptsThem) {
    // Every thread listens, and the kernel picks the listener; the turn still deals a round of
    // seven connections out as one to the hub and two to each other thread.
    std::vector<std::unique_ptr<TestClient>> clients;
    for (int k = 0; k < 7; ++k) {
        clients.push_back(Connect());
        // In order: the turn follows the order in which connections are accepted.
        ASSERT_TRUE(MetricReaches("lettrix_connections", k + 1.0)) << "connection " << k;
    }
    EXPECT_TRUE(MetricReaches(ShardConnections(0), 1));
    for (int shard = 1; shard < 4; ++shard) EXPECT_TRUE(MetricReaches(ShardConnections(shard), 2)) << shard;
}

// A server whose threads share its port must not share it with another server: the second one
// finds the port taken, as with one thread, instead of taking a part of the first one's
// connections.
TEST(ShardListeners, ASecondServerOnTheSamePortDoesNotStart) {
    ServerProcess first(std::map<std::string, std::string>{{"threads", "2"}});
    first.Start();
    ServerProcess second(std::map<std::string, std::string>{
        {"threads", "2"}, {"tcp_listen", "127.0.0.1:" + std::to_string(first.TcpPort())}});
    EXPECT_THROW(second.Start(), std::runtime_error) << second.Log();
    EXPECT_NE(second.Log().find("in use"), std::string::npos) << second.Log();
    EXPECT_TRUE(first.IsRunning());
}

TEST_F(ShardsTest, HealthAndMetricsAgreeWithAScriptedGame) {
    const std::string health = Exchange(server_.HttpPort(), AppGet("/health", server_.HttpPort()));
    EXPECT_EQ(StatusOf(health), 200);
    EXPECT_EQ(BodyOf(health), "live ready\n");
    Player a = NewPlayer();
    Player b = NewPlayer();
    SeatTogether(a, b);
    ASSERT_TRUE(MetricReaches("lettrix_running_tables", 1));
    auto [mover, other] = ByTurn(a, b);
    int moves = 0;
    std::optional<EndGameMessage> end;
    for (int turn = 0; turn < 60 && !end; ++turn) {
        PlayOnce(*mover, other, turn % 5 == 4);
        ++moves;
        end = (*mover)->WaitFor<EndGameMessage>(50ms);
        std::swap(mover, other);
    }
    ASSERT_TRUE(end.has_value());
    // A token sign-in that works and one that does not.
    auto again = Connect();
    ASSERT_TRUE(again->SignIn(a->AccountId(), a->TokenHex()));
    auto wrong = Connect();
    wrong->Send(AuthByHashRequest{std::u16string(64, u'0'), b->AccountId(), u"x"});
    EXPECT_TRUE(wrong->WaitFor<CheckProfileDataMessage>().has_value());
    ASSERT_TRUE(MetricReaches("lettrix_running_tables", 0));
    ASSERT_TRUE(MetricReaches("lettrix_games_finished_total", 1));
    const std::string text = Metrics();
    EXPECT_EQ(Metric(text, "lettrix_moves_total"), moves);
    EXPECT_EQ(Metric(text, "lettrix_computer_moves_total"), 0);
    EXPECT_EQ(Metric(text, "lettrix_registrations_total{kind=\"automatic\",result=\"accepted\"}"), 2);
    EXPECT_EQ(Metric(text, "lettrix_sign_ins_total{result=\"accepted\"}"), 1);
    EXPECT_EQ(Metric(text, "lettrix_sign_ins_total{result=\"rejected\"}"), 1);
    // a's first connection was let go for the new one; b and the two new connections remain.
    EXPECT_EQ(Metric(text, "lettrix_signed_in_sessions"), 2);
    EXPECT_GE(Metric(text, "lettrix_request_seconds_count{request=\"move\"}"), moves);
    EXPECT_GT(Metric(text, "lettrix_store_commits_total{result=\"committed\"}"), 0);
    EXPECT_GE(Metric(text, "lettrix_store_commit_seconds_count"), 1);
    EXPECT_NE(text.find("# TYPE lettrix_request_seconds histogram"), std::string::npos);
}

TEST(DedicatedCores, AreTheGivenCoresOnlyWhenTheyAreFewerThanTheMachinesAndOnePerThread) {
    struct Case {
        std::vector<int> given;
        long online;
        int threads;
        std::vector<int> expected;
    };
    const Case cases[] = {
        {{2, 3}, 15, 2, {2, 3}},    // taskset -c 2,3 with a thread per core
        {{2, 3}, 15, 4, {}},        // more threads than cores: they share
        {{2, 3}, 15, 1, {}},        // one thread: it moves between both
        {{0, 1}, 2, 2, {}},         // the whole machine: not dedicated to this process
        {{}, 15, 0, {}},
    };
    for (const Case& c : cases) EXPECT_EQ(DedicatedCores(c.given, c.online, c.threads), c.expected);
}

// The cores a thread of a process may run on, by thread name ("main" for the process's first
// thread, which is the hub); threads of one name are listed together.
std::map<std::string, std::string> AllowedCoresByThread(int pid) {
    std::map<std::string, std::string> allowed;
    for (const auto& task : std::filesystem::directory_iterator("/proc/" + std::to_string(pid) + "/task")) {
        std::ifstream status(task.path() / "status");
        std::string line, name, cores;
        while (std::getline(status, line)) {
            if (line.rfind("Name:\t", 0) == 0) name = line.substr(6);
            if (line.rfind("Cpus_allowed_list:\t", 0) == 0) cores = line.substr(19);
        }
        if (task.path().filename() == std::to_string(pid)) name = "main";
        allowed[name] += (allowed[name].empty() ? "" : " ") + cores;
    }
    return allowed;
}

TEST(DedicatedCores, AServerGivenTwoCoresKeepsEachNetworkThreadToOneAndTheStoreOnBoth) {
    cpu_set_t mine;
    CPU_ZERO(&mine);
    ASSERT_EQ(sched_getaffinity(0, sizeof mine, &mine), 0);
    std::vector<int> cores;
    for (int core = 0; core < CPU_SETSIZE && cores.size() < 2; ++core) {
        if (CPU_ISSET(core, &mine)) cores.push_back(core);
    }
    if (cores.size() < 2 || sysconf(_SC_NPROCESSORS_ONLN) <= 2) GTEST_SKIP() << "needs more than two cores";
    cpu_set_t two;
    CPU_ZERO(&two);
    for (const int core : cores) CPU_SET(core, &two);
    // The server inherits the narrower set, as from taskset; this process gets its own back at once.
    ASSERT_EQ(sched_setaffinity(0, sizeof two, &two), 0);
    ServerProcess server(std::map<std::string, std::string>{{"threads", "2"}});
    try {
        server.Start();
    } catch (...) {
        sched_setaffinity(0, sizeof mine, &mine);
        throw;
    }
    sched_setaffinity(0, sizeof mine, &mine);
    const std::string first = std::to_string(cores[0]), second = std::to_string(cores[1]);
    std::map<std::string, std::string> allowed;
    // The threads pin themselves as they start, a moment after the port line.
    ASSERT_TRUE(Eventually([&] {
        allowed = AllowedCoresByThread(server.Pid());
        return allowed["main"] == first && allowed["lettrix-net-1"] == second;
    })) << allowed["main"] << " / " << allowed["lettrix-net-1"];
    EXPECT_EQ(allowed["lettrix-store"], cores[1] == cores[0] + 1 ? first + "-" + second : first + "," + second);
}

}  // namespace
}  // namespace LettrixServer
