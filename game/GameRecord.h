// The moves of a game as they were played, from the position at its start: what the game review
// replays. The last games are kept in the data folder, newest first.
#pragma once
#include "engine/Grid.h"
#include "engine/Lettrix.h"
#include "engine/Turn.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace Platform {
class DataFolder;
}

namespace LettrixGame {

struct RecordedMove {
    bool isLeft = true;  // the left (local) side played it
    char16_t letter = u'\0';
    int32_t x = -1, y = -1;         // the new cell; -1 for a skip
    std::u16string word;            // skipMarker for a skip
    std::optional<int32_t> points;  // as the game counted them
    Grid<int32_t> bonuses;          // the board's bonus kinds as the move found them
    bool IsSkip() const { return word == skipMarker; }
    bool operator==(const RecordedMove&) const = default;
};

struct GameRecord {
    int32_t gameMode = GameMode::AgainstComputer;
    int64_t endedAt = 0;  // Unix seconds
    std::u16string leftName, rightName;
    int32_t leftScore = 0, rightScore = 0;
    Grid<char16_t> startField;               // before the first recorded move
    Grid<int32_t> startBonuses;              // bonuses come and go during a game: each move keeps its own
    std::vector<std::u16string> startWords;  // the words used before the first recorded move
    std::vector<RecordedMove> moves;
    bool IsEmpty() const { return startField.Width() == 0; }
    bool operator==(const GameRecord&) const = default;
};

// The record of the game screen's present game from its present position on, with no moves yet.
GameRecord BeginRecord(const Grid<char16_t>& field, const Grid<int32_t>& bonuses,
                       std::span<const std::u16string> usedWords);
// A move of turn's letter, cell and word on a board with these bonuses; a skip when the word is
// skipMarker or empty.
RecordedMove MoveOf(bool isLeft, const Turn& turn, std::optional<int32_t> points, const Grid<int32_t>& bonuses);

inline constexpr std::string_view gameRecordsFile = "GameRecords.txt";
inline constexpr std::size_t keptGameRecords = 10;

std::string FormatGameRecords(const std::vector<GameRecord>& records);
// The records of a text; a damaged record is left out, the others kept.
std::vector<GameRecord> ParseGameRecords(std::string_view text);

// Newest first; empty when there is no file or it cannot be read.
std::vector<GameRecord> LoadGameRecords(const Platform::DataFolder& folder);
// Puts record first and keeps the newest keptGameRecords; written atomically.
bool StoreGameRecord(const Platform::DataFolder& folder, GameRecord record);

}  // namespace LettrixGame
