// An offline game (against the computer, or two on one device) kept in the data folder while it
// runs, so that closing the app, or a crash, loses at most the move being made. The next start
// offers it for continuing; a finished or abandoned game is deleted.
#pragma once
#include "game/GameEnding.h"

#include "engine/Grid.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Platform {
class DataFolder;
}

namespace LettrixGame {

inline constexpr std::string_view savedGameFile = "SavedGame.txt";

struct SavedGame {
    int32_t gameMode = GameMode::AgainstComputer;  // or TwoOnOneDevice
    int32_t gameType = GameType::WithBonuses;
    int32_t difficulty = Difficulty::Infant;
    float turnTime = TurnTime::Unlimited;
    Grid<char16_t> field;               // emptyCell or a board letter
    Grid<int32_t> bonuses;              // a BonusKind
    std::vector<std::u16string> words;  // the start word, then every accepted word
    std::vector<PlayedMove> moves;      // both sides' moves and skips, in order
    bool isLeftToMove = true;
    std::u16string leftName, rightName;
    int32_t leftScore = 0, rightScore = 0;
    int32_t wins = 0, defeats = 0;  // the series on this device
    bool operator==(const SavedGame&) const = default;
};

std::string FormatSavedGame(const SavedGame& game);
// Nothing for a text that is damaged or does not describe a playable game.
std::optional<SavedGame> ParseSavedGame(std::string_view text);

// Written atomically: a reader finds the previous game or this one, never a mix.
bool StoreSavedGame(const Platform::DataFolder& folder, const SavedGame& game);
std::optional<SavedGame> LoadSavedGame(const Platform::DataFolder& folder);
void DeleteSavedGame(const Platform::DataFolder& folder);

// The game the next game screen continues instead of starting a new one (set by the menu's
// offer, taken by the screen's start).
void RequestResume(SavedGame game);
std::optional<SavedGame> TakeResumeRequest();

}  // namespace LettrixGame
