// The game-over window's account of the game: why it ended, the final scores, each side's words
// with their points, the longest word and what the game did to the player's experience.
#pragma once
#include "game/GameEnding.h"

#include "platform/Component.h"
#include "platform/TextLabel.h"

#include <cstdint>
#include <string>
#include <vector>

namespace LettrixGame {

// One side's column: the words, one a line, and their points beside them; skips are left out.
struct SummaryColumn {
    std::u16string words;
    std::u16string points;
};

SummaryColumn ColumnOf(const std::vector<PlayedMove>& moves, bool isLeft);
// "«слово» — 5 букв" for the longest word of the game (the first of equal length), or empty.
std::u16string LongestWordText(const std::vector<PlayedMove>& moves);
// "+10", "−10", "0": how the experience changed, and what the player has now; a game for two on
// one device leaves it alone.
std::u16string ExperienceText(int32_t gameMode, int32_t before, int32_t after);
// 1 буква, 2 буквы, 5 букв.
std::u16string LettersText(int32_t count);

struct GameOverFacts {
    std::u16string reason;
    std::u16string leftName, rightName;
    int32_t leftScore = 0, rightScore = 0;
    std::vector<PlayedMove> moves;
    int32_t gameMode = GameMode::AgainstComputer;
    int32_t experienceBefore = 0, experienceAfter = 0;
    int32_t wins = 0, defeats = 0;
};

class GameOverSummary : public Platform::Component {
public:
    Platform::TextLabel *reason = nullptr, *scores = nullptr, *leftName = nullptr, *rightName = nullptr,
                        *leftWords = nullptr, *leftPoints = nullptr, *rightWords = nullptr, *rightPoints = nullptr,
                        *longest = nullptr, *experience = nullptr;
    float columnFontSize = 0.25f;  // the word columns' size while they hold columnLines or fewer
    int columnLines = 12;

    void Show(const GameOverFacts& facts);
};

}  // namespace LettrixGame
