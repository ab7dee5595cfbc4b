// The file is the settings store's typed key-value text: the board as rows from the top ('.'
// an empty cell, as the engine's command line writes it), the bonuses in the same shape, the
// words one a line and the moves as "L 5 слово" (side, points or "-", word).
#include "game/SavedGame.h"

#include "game/BoardText.h"
#include "game/GameText.h"

#include "engine/Letters.h"
#include "engine/Lettrix.h"
#include "engine/Scoring.h"
#include "engine/Utf.h"

#include "platform/DataFolder.h"
#include "platform/KeyValueFile.h"
#include "platform/Log.h"

#include <charconv>
#include <utility>

namespace LettrixGame {
namespace {

using Platform::StoredValue;
using Platform::StoredValues;

// ParseSavedGame accepts this number alone, so raising it makes every game already on disk
// unreadable and it is then not offered.
constexpr int32_t formatVersion = 1;
// Holds at most one game, in memory only, between RequestResume and TakeResumeRequest.
std::optional<SavedGame> resumeRequest;

bool IsWord(std::u16string_view word) {
    if (word.empty()) return false;
    for (const char16_t c : word)
        if (!IsBoardLetter(c)) return false;
    return true;
}

// Reads one line of "Moves" as FormatSavedGame writes it. In "L 5 слово" the search from index 2
// finds the space at 3, so the points are "5" and the word is everything from index 4. Five
// characters is the least that holds a side, a space, one character of points, a space and one
// letter.
std::optional<PlayedMove> ParseMove(std::u16string_view line) {
    // "L 5 слово", "R - ..."
    if (line.size() < 5 || (line[0] != u'L' && line[0] != u'R') || line[1] != u' ') return std::nullopt;
    const std::size_t space = line.find(u' ', 2);
    if (space == std::u16string_view::npos) return std::nullopt;
    PlayedMove move;
    move.isLeft = line[0] == u'L';
    const std::u16string_view points = line.substr(2, space - 2);
    // A dash leaves the points as a new PlayedMove has them, which keeps "no points" apart from a
    // real 0.
    if (points != u"-") {
        const std::string digits = Utf16ToUtf8(points);
        int32_t value = 0;
        const auto [end, status] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
        // The number must use up its whole field: "5x" stops before the x and is refused, and a
        // value too large for 32 bits comes back with an error status.
        if (status != std::errc{} || end != digits.data() + digits.size()) return std::nullopt;
        move.points = value;
    }
    move.word = std::u16string(line.substr(space + 1));
    // Only a skip may carry text that is not made of board letters.
    if (!move.IsSkip() && !IsWord(move.word)) return std::nullopt;
    return move;
}

// A value of another type counts as absent, with no conversion: an int stored under "TurnTime"
// gives nothing when a float is asked for.
template <typename T>
std::optional<T> Get(const StoredValues& values, std::string_view key) {
    const auto at = values.find(key);
    if (at == values.end()) return std::nullopt;
    if (const T* value = std::get_if<T>(&at->second)) return *value;
    return std::nullopt;
}

}  // namespace

// The keys and value types here must match what ParseSavedGame asks for, because it refuses the
// whole text when one is absent or has another type.
std::string FormatSavedGame(const SavedGame& game) {
    StoredValues values;
    values["Version"] = formatVersion;
    values["Mode"] = game.gameMode;
    values["GameType"] = game.gameType;
    values["Difficulty"] = game.difficulty;
    values["TurnTime"] = game.turnTime;
    values["Field"] = FieldRows(game.field);
    values["Bonuses"] = BonusRows(game.bonuses);
    std::u16string words, moves;
    // The newline goes before each word but the first, so the text has no trailing separator that
    // would read back as an extra, empty word.
    for (const std::u16string& word : game.words) words += (words.empty() ? u"" : u"\n") + word;
    for (const PlayedMove& move : game.moves) {
        if (!moves.empty()) moves += u'\n';
        // The word goes last because ParseMove takes the rest of the line after the second space
        // as the word.
        moves += std::u16string(move.isLeft ? u"L " : u"R ") + (move.points ? NumberText(*move.points) : u"-") + u" " +
                 move.word;
    }
    values["Words"] = words;
    values["Moves"] = moves;
    // Kept as an int, since ParseSavedGame reads it as one and takes any nonzero value as true.
    values["LeftToMove"] = game.isLeftToMove ? 1 : 0;
    values["LeftName"] = game.leftName;
    values["RightName"] = game.rightName;
    values["LeftScore"] = game.leftScore;
    values["RightScore"] = game.rightScore;
    values["Wins"] = game.wins;
    values["Defeats"] = game.defeats;
    return Platform::FormatKeyValues(values);
}

// Reads everything first, then checks it, and gives up at the first problem, so a caller gets
// either a complete game or nothing.
std::optional<SavedGame> ParseSavedGame(std::string_view text) {
    const std::optional<StoredValues> values = Platform::ParseKeyValues(text);
    // A missing version is an empty optional, which also differs from the number, so this one
    // comparison covers both cases.
    if (!values || Get<int>(*values, "Version") != formatVersion) return std::nullopt;
    SavedGame game;
    const auto mode = Get<int>(*values, "Mode"), type = Get<int>(*values, "GameType"),
               difficulty = Get<int>(*values, "Difficulty"), leftToMove = Get<int>(*values, "LeftToMove");
    const auto turnTime = Get<float>(*values, "TurnTime");
    const auto field = Get<std::u16string>(*values, "Field"), bonuses = Get<std::u16string>(*values, "Bonuses"),
               words = Get<std::u16string>(*values, "Words"), moves = Get<std::u16string>(*values, "Moves");
    const auto leftName = Get<std::u16string>(*values, "LeftName"),
               rightName = Get<std::u16string>(*values, "RightName");
    const auto leftScore = Get<int>(*values, "LeftScore"), rightScore = Get<int>(*values, "RightScore"),
               wins = Get<int>(*values, "Wins"), defeats = Get<int>(*values, "Defeats");
    // No key falls back to the defaults of SavedGame; a partly readable text would otherwise
    // continue as a different game.
    if (!mode || !type || !difficulty || !leftToMove || !turnTime || !field || !bonuses || !words || !moves ||
        !leftName || !rightName || !leftScore || !rightScore || !wins || !defeats)
        return std::nullopt;
    // These numbers come from a file, so they are held to the known modes, types and offline
    // levels before use; the upper level bound is exclusive. Writing !(x >= 0) instead of x < 0
    // refuses NaN as well.
    if ((*mode != GameMode::AgainstComputer && *mode != GameMode::TwoOnOneDevice) ||
        (*type != GameType::WithBonuses && *type != GameType::WithoutBonuses) || *difficulty < Difficulty::Infant ||
        *difficulty >= Difficulty::offlineLevelCount || !(*turnTime >= 0))
        return std::nullopt;
    game.gameMode = *mode;
    game.gameType = *type;
    game.difficulty = *difficulty;
    game.turnTime = *turnTime;
    auto grid = ParseFieldRows(*field);
    auto kinds = ParseBonusRows(*bonuses);
    // Both grids must have the same shape, so that a cell of the field also exists in the bonuses.
    if (!grid || !kinds || !kinds->HasShape(grid->Width(), grid->Height())) return std::nullopt;
    game.field = std::move(*grid);
    game.bonuses = std::move(*kinds);
    for (const std::u16string_view word : SplitText(*words, u'\n')) {
        if (!IsWord(word)) return std::nullopt;
        game.words.emplace_back(word);
    }
    // The start word makes one word the minimum; 999 words pass and 1000 are refused.
    if (game.words.empty() || game.words.size() > 999) return std::nullopt;
    // One bad line refuses the whole game, since leaving a move out would make the history
    // disagree with the words and scores.
    for (const std::u16string_view line : SplitText(*moves, u'\n')) {
        std::optional<PlayedMove> move = ParseMove(line);
        if (!move) return std::nullopt;
        game.moves.push_back(std::move(*move));
    }
    game.isLeftToMove = *leftToMove != 0;
    game.leftName = *leftName;
    game.rightName = *rightName;
    game.leftScore = *leftScore;
    game.rightScore = *rightScore;
    game.wins = *wins;
    game.defeats = *defeats;
    return game;
}

// A failed write is logged and returned, not thrown, so the running game can go on.
bool StoreSavedGame(const Platform::DataFolder& folder, const SavedGame& game) {
    const bool isStored = folder.Write(savedGameFile, FormatSavedGame(game));
    if (!isStored) Platform::Log::Warning("the running game could not be saved");
    return isStored;
}

// No file is the ordinary case and stays silent. A file that cannot be read or parsed is warned
// about and left where it is.
std::optional<SavedGame> LoadSavedGame(const Platform::DataFolder& folder) {
    if (!folder.Exists(savedGameFile)) return std::nullopt;
    const std::optional<std::string> text = folder.Read(savedGameFile);
    std::optional<SavedGame> game = text ? ParseSavedGame(*text) : std::nullopt;
    if (!game) Platform::Log::Warning("the saved game is damaged and is not offered");
    return game;
}

void DeleteSavedGame(const Platform::DataFolder& folder) {
    if (folder.Exists(savedGameFile)) folder.Delete(savedGameFile);
}

// A second request before the first is taken replaces it.
void RequestResume(SavedGame game) {
    resumeRequest = std::move(game);
}

// Empties the slot while returning it, so a game is resumed once and the next call gets nothing.
std::optional<SavedGame> TakeResumeRequest() {
    return std::exchange(resumeRequest, std::nullopt);
}

}  // namespace LettrixGame
