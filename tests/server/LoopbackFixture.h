// A fresh lettrix-server per test, and helpers that bring players to a table.
#pragma once
#include "tests/server/PlayerModel.h"
#include "tests/server/ServerProcess.h"
#include "tests/server/TestClient.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <thread>

namespace LettrixServer {

// Polls the condition until it holds or the time is up (for what the server does a moment after
// its answer, seen from another thread); true when it held.
inline bool Eventually(const std::function<bool()>& condition, std::chrono::milliseconds timeout = 10s) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        if (condition()) return true;
        if (std::chrono::steady_clock::now() >= deadline) return false;
        std::this_thread::sleep_for(20ms);
    }
}

struct Player {
    std::unique_ptr<TestClient> client;
    std::optional<PlayerModel> table;
    TestClient& operator*() { return *client; }
    TestClient* operator->() { return client.get(); }
};

class LoopbackServerTest : public ::testing::Test {
protected:
    explicit LoopbackServerTest(std::map<std::string, std::string> settings = {{"bot_after_seconds", "30"}})
        : server_(std::move(settings)) {}
    void SetUp() override { server_.Start(); }
    void TearDown() override {
        if (HasFailure()) std::cerr << "server log:\n" << server_.Log();
    }

    std::unique_ptr<TestClient> Connect() { return std::make_unique<TestClient>(server_.TcpPort()); }
    Player NewPlayer() {
        Player player{Connect(), std::nullopt};
        player->Register();
        return player;
    }
    // Both ask for a game of the board type; returns once both have their table.
    void SeatTogether(Player& a, Player& b, uint8_t tableType = 2) {
        a->Send(LettrixGame::FindGameRequest{5, tableType});
        b->Send(LettrixGame::FindGameRequest{5, tableType});
        const auto startA = a->WaitFor<LettrixGame::FindGameMessage>();
        const auto startB = b->WaitFor<LettrixGame::FindGameMessage>();
        ASSERT_TRUE(startA && startB);
        a.table.emplace(*startA);
        b.table.emplace(*startB);
    }
    // The player to move plays a word (or skips when none is found); both apply the echoes.
    // Returns the move sent.
    PlannedMove PlayOnce(Player& mover, Player* other, bool skip = false) {
        std::optional<PlannedMove> move = skip ? std::nullopt : mover.table->FindMove();
        const PlannedMove sent = move.value_or(PlannedMove{-1, -1, u' ', u"..."});
        mover->Send(
            LettrixGame::PlayerMoveRequest{sent.row, sent.column, sent.c, sent.word, 0, 0, mover.table->tableID});
        const auto echo = mover->WaitFor<LettrixGame::PlayerMoveMessage>();
        EXPECT_TRUE(echo.has_value());
        if (!echo) return sent;
        EXPECT_EQ(echo->mover, 0);
        EXPECT_EQ(echo->word, sent.word);
        mover.table->Apply(*echo);
        if (other) {
            const auto seen = (*other)->WaitFor<LettrixGame::PlayerMoveMessage>();
            EXPECT_TRUE(seen.has_value());
            if (seen) {
                EXPECT_EQ(seen->mover, 1);
                EXPECT_EQ(seen->word, sent.word);
                EXPECT_EQ(seen->row, sent.row);
                EXPECT_EQ(seen->column, sent.column);
                other->table->Apply(*seen);
            }
        }
        return sent;
    }

    ServerProcess server_;
};

}  // namespace LettrixServer
