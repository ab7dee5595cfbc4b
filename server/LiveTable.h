// A table as its network thread holds it: the game, its two seats (who sits there, which
// session receives its messages, the rematch answer), its clocks and the computer player.
#pragma once
#include "server/GameTable.h"
#include "server/MoveCheck.h"
#include "server/Session.h"

#include <array>
#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace LettrixServer {

enum class RematchState { Waiting, Asked, Gone };

// A computer player's face: the server makes it up when the table forms.
struct BotProfile {
    std::u16string name;
    int32_t exp = 0;
    int32_t likes = 0;
};

struct Seat {
    int32_t accountId = 0;           // negative for a computer player
    std::weak_ptr<Session> session;  // the session bound to the seat, if any
    SteadyTime unboundSince{};       // abandonment counts from here
    RematchState rematch = RematchState::Waiting;
    std::optional<BotProfile> bot;

    bool IsBot() const { return accountId < 0; }
    std::shared_ptr<Session> Bound() const {
        auto bound = session.lock();
        return bound && bound->IsOpen() ? bound : nullptr;
    }
};

struct LiveTable {
    int32_t id = 0;
    GameTable game;
    std::array<Seat, 2> seats;
    SteadyTime moveStartedAt{};
    SteadyTime finishedAt{};
    SteadyTime botDueAt = SteadyTime::max();  // when the computer player's move is played
    bool isBotThinking = false;
    bool isEnding = false;        // the result is being stored
    bool isSaving = false;        // strict mode: a move waits for its checkpoint; the table takes no other
    bool hasFailedWrite = false;  // the last move's checkpoint could not be written (logged once)
    int64_t startedAtUnix = 0;
    std::optional<FoundMove> knownMove;  // a move the end test found; still checked before each use

    bool IsRunning() const { return !game.IsFinished() && !isEnding; }
    int SeatOf(int32_t accountId) const {
        return seats[0].accountId == accountId ? 0 : seats[1].accountId == accountId ? 1 : -1;
    }
    bool HasBot() const { return seats[0].IsBot() || seats[1].IsBot(); }
};

}  // namespace LettrixServer
