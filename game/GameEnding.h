// Why a game ended, as the game-over window tells it. Offline the game knows the reason where it
// ends; online the server's end message carries only the result, and the reason is read from
// what this app saw of the game.
#pragma once
#include "engine/Grid.h"
#include "engine/Lettrix.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace LettrixGame {

enum class EndReason {
    Surrender,       // the side named surrendered (online: this app sent the surrender)
    OpponentGaveUp,  // online: the opponent surrendered or left the table
    Timeouts,        // online: this player's move was passed by the server three times running
    OpponentSkips,   // online: the opponent's last three moves were skips
    SixSkips,        // online: six skips in a row ended the game by score
    NoMoves,         // the side to move can make no word: the higher score wins
    BoardFull,       // no empty cell is left: the higher score wins
    ByScore,         // online: ended by score for a reason the app did not see
    Unexplained,     // online: a result the app's view of the game does not explain
};

// One move as the game-over summary and the end's reasoning see it.
struct PlayedMove {
    bool isLeft = true;             // the left (local) side played it
    std::u16string word;            // "..." for a skip
    std::optional<int32_t> points;  // unknown for words of a rejoined table
    bool isForcedSkip = false;      // online: a skip the server played for this app
    bool IsSkip() const { return word == u"..."; }
    bool operator==(const PlayedMove&) const = default;
};

// What the app saw of an online game when the server's result came.
struct OnlineEndView {
    int32_t result = GameOverStatus::Lost;  // Won, Lost or Draw
    bool hasSentSurrender = false;
    bool isBoardFull = false;
    bool canSideToMoveMove = true;  // the app's own search finds a word for the side to move
    int32_t leftScore = 0, rightScore = 0;
    std::vector<PlayedMove> moves;  // in the order played
};

EndReason OnlineEndReason(const OnlineEndView& view);
// No empty cell is left on the board.
bool IsBoardFull(const Grid<char16_t>& field);
// The reason offline, at the end by score.
EndReason EndByScoreReason(bool isBoardFull);

// The line under the result. `surrenderer` names the side that gave up in a game on one device;
// elsewhere the surrender is this player's own.
std::u16string EndReasonText(EndReason reason, int32_t gameMode, const std::u16string& surrenderer);

}  // namespace LettrixGame
