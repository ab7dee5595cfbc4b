// The server's computer players: their faces (names from the list, experience near the
// player's), their thinking time, and their moves, searched on the engine pool. They hold no
// game state: a table's shard asks, and the answer comes back to that shard.
#pragma once
#include "server/GameTable.h"
#include "server/LiveTable.h"
#include "server/ServerConfig.h"
#include "server/Shards.h"

#include "engine/Turn.h"

#include <asio/thread_pool.hpp>

#include <functional>
#include <optional>
#include <random>
#include <string>
#include <utility>
#include <vector>

namespace LettrixServer {

class Dictionary;

class ComputerPlayers {
public:
    ComputerPlayers(const ServerConfig& config, const Dictionary& dictionary, std::vector<std::u16string> names);
    ~ComputerPlayers();
    ComputerPlayers(const ComputerPlayers&) = delete;
    ComputerPlayers& operator=(const ComputerPlayers&) = delete;

    // A new opponent for a player: its (negative) account number and its face.
    std::pair<int32_t, BotProfile> Face(int32_t playerExp, std::mt19937_64& random) const;
    // The face of a restored table's computer player (its number names it).
    BotProfile FaceOf(int32_t accountId) const;
    // When a computer player that may move from now on plays: its thinking time drawn.
    SteadyTime DueAt(SteadyTime now, std::mt19937_64& random) const;
    // Searches the table's position at a difficulty drawn from 1 to 3 on the engine pool; done
    // runs on the home shard with what was found (nothing: the computer player skips).
    void Think(Shard& home, const GameTable& game, std::mt19937_64& random,
               std::function<void(std::optional<LettrixGame::Turn>)> done);
    // The computer player's move on next: the found word, checked as a human move is, or a skip.
    AppliedMove Play(GameTable& next, const std::optional<LettrixGame::Turn>& turn, int32_t tableId) const;

private:
    const ServerConfig& config_;
    const Dictionary& dictionary_;
    std::vector<std::u16string> names_;
    asio::thread_pool pool_;
};

}  // namespace LettrixServer
