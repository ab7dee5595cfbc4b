// One table's game, free of sessions and timers: the board, bonus cells, scores, used words,
// turns, whose move, the skip counters and the end-of-game rules. The network side (LiveTable)
// adds seats, sessions and clocks around it.
#pragma once
#include "server/Board.h"
#include "server/MoveCheck.h"

#include "engine/Scoring.h"

#include <array>
#include <cstdint>
#include <optional>
#include <random>
#include <span>
#include <string>
#include <vector>

namespace LettrixServer {

enum class EndReason { Score, Surrender, Skips, Timeouts, Abandoned };
const char* EndReasonName(EndReason reason);

struct GameEnding {
    EndReason reason = EndReason::Score;
    // 1 won, 0 lost, -1 draw for each seat, as PACKET_END_GAME says it.
    std::array<int32_t, 2> results{-1, -1};
};

struct AppliedMove {
    int32_t r = -1, x = -1;  // -1, -1 for a skip
    char16_t c = u' ';       // ' ' for a skip
    std::u16string word;     // "..." for a skip
    int32_t moverScore = 0;
    uint8_t bonusKind = 255;  // 255 when none
};

class GameTable {
public:
    GameTable() = default;
    // A new game: the start word on the middle row, bonus cells for game type 1, who moves first.
    GameTable(int32_t gameType, const std::u16string& startWord, int firstSeat, std::mt19937_64& random);

    int32_t GameType() const { return gameType_; }
    const Board& Letters() const { return board_; }
    const BonusGrid& Bonuses() const { return bonuses_; }
    int SeatToMove() const { return toMove_; }
    int32_t Score(int seat) const { return scores_[seat]; }
    const std::u16string& StartWord() const { return usedWords_.front(); }
    std::span<const std::u16string> UsedWords() const { return usedWords_; }
    // Every turn after the start word in order, a skip as "...".
    const std::vector<std::u16string>& Turns() const { return turns_; }
    uint32_t MoveNumber() const { return static_cast<uint32_t>(turns_.size()); }
    bool IsFinished() const { return ending_.has_value(); }
    const std::optional<GameEnding>& Ending() const { return ending_; }
    int FirstSeat() const { return firstSeat_; }

    MoveVerdict Check(const WordCheck& wordList, int32_t r, int32_t x, char16_t c, std::u16string_view word) const;
    // Applies a checked word for the seat to move and passes the move on.
    AppliedMove PlayWord(int32_t r, int32_t x, char16_t c, const std::u16string& word);
    // A skip by the seat to move; forced when the move clock ran out.
    AppliedMove PlaySkip(bool isForced);

    // The rules that need no search, after a move: six skips in a row, a third forced skip in a row.
    std::optional<GameEnding> EndAfterMove() const;
    // The end when the seat to move can make no word (the caller has searched).
    GameEnding EndByScore(EndReason reason) const;
    GameEnding EndByLoss(int losingSeat, EndReason reason) const;
    void Finish(const GameEnding& ending) { ending_ = ending; }

    // The checkpoint form of the whole state, and back; nullopt when the bytes are damaged.
    std::vector<uint8_t> Encode() const;
    static std::optional<GameTable> Decode(std::span<const uint8_t> bytes);

private:
    int32_t gameType_ = 1;
    Board board_ = EmptyBoard();
    BonusGrid bonuses_{};
    std::array<int32_t, 2> scores_{0, 0};
    std::vector<std::u16string> usedWords_;  // the start word first, then every accepted word
    std::vector<std::u16string> turns_;
    int toMove_ = 0;
    int firstSeat_ = 0;
    int32_t skipsInRow_ = 0;
    std::array<int32_t, 2> forcedSkipsInRow_{0, 0};
    int lastMover_ = -1;
    std::optional<GameEnding> ending_;
};

// The move's score: the engine's rule, the same as the app's.
using LettrixGame::WordScore;

}  // namespace LettrixServer
