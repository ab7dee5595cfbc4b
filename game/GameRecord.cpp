// The file is UTF-8 lines: per game "game 1", then "mode", "ended", "left", "right", "scores",
// "field", "bonuses", "words" and one "move" line a move (side, points, letter, cell, the bonuses
// the move found, word: "move L 5 т 1 3 ...../...../..6../...../..... слово", "move R - . -1 -1
// ...../...../...../...../..... ..."), then "end". A game whose lines do not parse is dropped alone.
#include "game/GameRecord.h"

#include "game/BoardText.h"

#include "engine/Letters.h"
#include "engine/Utf.h"

#include "platform/DataFolder.h"
#include "platform/Log.h"

#include <charconv>
#include <sstream>

namespace LettrixGame {
namespace {

// Keeps finished games as text and reads them back. BeginRecord and MoveOf build a record in
// memory; StoreGameRecord then loads the kept games, puts the new one in front, cuts the list and
// writes the whole file again through FormatGameRecords. On the way back ParseGameRecords cuts the
// text into games and ParseRecord checks each by replaying its moves on a board. Writer and parser
// have to change together, since an unknown key makes the parser drop the game.
constexpr std::string_view recordHeader = "game 1";

// Text that is not valid UTF-8 becomes empty instead of failing here. A name then simply reads as
// empty, while a move's letter fails the length check in ParseMove.
std::u16string FromUtf8(std::string_view text) {
    return Utf8ToUtf16(text).value_or(u"");
}

// A line break inside a name would start a new line, which the parser would take for an unknown
// key or even for "end". Replacing single bytes is enough, as UTF-8 never uses these two values
// inside a longer character.
std::string OneLine(std::u16string_view text) {
    std::string line = Utf16ToUtf8(text);
    for (char& c : line)
        if (c == '\n' || c == '\r') c = ' ';
    return line;
}

// The number has to fill the whole text: "12" parses, while "", "12x", "+5" and a value too large
// for Number give nothing.
template <typename Number>
std::optional<Number> ParseInteger(std::string_view text) {
    Number value{};
    const auto [end, status] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (status != std::errc{} || end != text.data() + text.size()) return std::nullopt;
    return value;
}

// Cuts at single spaces into at most count fields, and the last field keeps the rest of the line,
// further spaces included. Fewer fields come back when spaces run out, so callers check the size.
// The views point into the caller's text.
std::vector<std::string_view> Fields(std::string_view line, std::size_t count) {
    std::vector<std::string_view> fields;
    while (fields.size() + 1 < count) {
        const std::size_t space = line.find(' ');
        if (space == std::string_view::npos) break;
        fields.push_back(line.substr(0, space));
        line.remove_prefix(space + 1);
    }
    fields.push_back(line);
    return fields;
}

std::optional<RecordedMove> ParseMove(std::string_view text) {
    const std::vector<std::string_view> f = Fields(text, 7);
    if (f.size() != 7 || (f[0] != "L" && f[0] != "R")) return std::nullopt;
    RecordedMove move;
    move.isLeft = f[0] == "L";
    // "-" leaves points unset, which is different from a move that scored 0.
    if (f[1] != "-") {
        move.points = ParseInteger<int32_t>(f[1]);
        if (!move.points) return std::nullopt;
    }
    const std::optional<int32_t> x = ParseInteger<int32_t>(f[3]), y = ParseInteger<int32_t>(f[4]);
    const std::u16string letter = FromUtf8(f[2]);
    std::optional<Grid<int32_t>> bonuses = ParseBonusRows(FromUtf8(f[5]));
    move.word = FromUtf8(f[6]);
    if (!x || !y || letter.size() != 1 || !bonuses) return std::nullopt;
    move.bonuses = std::move(*bonuses);
    // The letter and cell of a skip only have to be well formed, as in ". -1 -1"; they are not
    // copied, so the move keeps its default letter and cell. The bonuses are already set, because
    // a skip records them too.
    if (move.IsSkip()) return move;
    if (!IsBoardLetter(letter[0]) || !IsBoardWord(move.word)) return std::nullopt;
    move.letter = letter[0];
    move.x = *x;
    move.y = *y;
    return move;
}

// One game from its lines after the header; nothing when a line is damaged or the moves leave
// the board.
std::optional<GameRecord> ParseRecord(const std::vector<std::string_view>& lines) {
    GameRecord record;
    std::optional<Grid<char16_t>> field;
    std::optional<Grid<int32_t>> bonuses;
    for (const std::string_view line : lines) {
        const std::size_t space = line.find(' ');
        // Without a space the position is npos, so the whole line becomes the key and the value is
        // empty. That is how "words" is read for a game that began with no used words.
        const std::string_view key = line.substr(0, space);
        const std::string_view value = space == std::string_view::npos ? std::string_view{} : line.substr(space + 1);
        if (key == "mode") {
            const auto mode = ParseInteger<int32_t>(value);
            if (!mode) return std::nullopt;
            record.gameMode = *mode;
        } else if (key == "ended") {
            const auto ended = ParseInteger<int64_t>(value);
            if (!ended) return std::nullopt;
            record.endedAt = *ended;
        } else if (key == "left") {
            record.leftName = FromUtf8(value);
        } else if (key == "right") {
            record.rightName = FromUtf8(value);
        } else if (key == "scores") {
            const std::vector<std::string_view> f = Fields(value, 2);
            const auto left = f.size() == 2 ? ParseInteger<int32_t>(f[0]) : std::nullopt;
            const auto right = f.size() == 2 ? ParseInteger<int32_t>(f[1]) : std::nullopt;
            if (!left || !right) return std::nullopt;
            record.leftScore = *left;
            record.rightScore = *right;
        } else if (key == "field") {
            // A failed parse is not reported here: it leaves field empty, and the check after the
            // loop rejects the record. The same holds for bonuses.
            field = ParseFieldRows(FromUtf8(value));
        } else if (key == "bonuses") {
            bonuses = ParseBonusRows(FromUtf8(value));
        } else if (key == "words") {
            const std::u16string words = FromUtf8(value);
            for (const std::u16string_view word : SplitText(words, u' ')) {
                if (!IsBoardWord(word)) return std::nullopt;
                record.startWords.emplace_back(word);
            }
        } else if (key == "move") {
            std::optional<RecordedMove> move = ParseMove(value);
            if (!move) return std::nullopt;
            record.moves.push_back(std::move(*move));
        } else {
            return std::nullopt;
        }
    }
    // Both grids are required and must have one shape. The other keys may be missing and then keep
    // the defaults of GameRecord.
    if (!field || !bonuses || !bonuses->HasShape(field->Width(), field->Height())) return std::nullopt;
    // The moves are played on a copy, so startField remains the opening position. Each letter must
    // land on a cell inside the board that is still empty, so two moves on the same cell drop the
    // record. Skips change nothing, but their bonuses must fit the board as well.
    Grid<char16_t> board = *field;
    for (const RecordedMove& move : record.moves) {
        if (!move.bonuses.HasShape(board.Width(), board.Height())) return std::nullopt;
        if (move.IsSkip()) continue;
        if (!board.Contains(move.x, move.y) || board(move.x, move.y) != emptyCell) return std::nullopt;
        board(move.x, move.y) = move.letter;
    }
    record.startField = std::move(*field);
    record.startBonuses = std::move(*bonuses);
    return record;
}

}  // namespace

// Only the position is filled in; mode, names, scores and end time keep their defaults until the
// caller sets them.
GameRecord BeginRecord(const Grid<char16_t>& field, const Grid<int32_t>& bonuses,
                       std::span<const std::u16string> usedWords) {
    GameRecord record;
    record.startField = field;
    record.startBonuses = bonuses;
    record.startWords.assign(usedWords.begin(), usedWords.end());
    return record;
}

RecordedMove MoveOf(bool isLeft, const Turn& turn, std::optional<int32_t> points, const Grid<int32_t>& bonuses) {
    // An empty word is stored as skipMarker, so that IsSkip needs a single comparison. The given
    // points are dropped for a skip.
    if (turn.wrd.empty() || turn.wrd == skipMarker)
        return RecordedMove{isLeft, u'\0', -1, -1, std::u16string(skipMarker), {}, bonuses};
    return RecordedMove{isLeft, turn.c, turn.i, turn.j, turn.wrd, points, bonuses};
}

std::string FormatGameRecords(const std::vector<GameRecord>& records) {
    std::ostringstream out;
    for (const GameRecord& record : records) {
        out << recordHeader << "\n";
        out << "mode " << record.gameMode << "\n";
        out << "ended " << record.endedAt << "\n";
        out << "left " << OneLine(record.leftName) << "\n";
        out << "right " << OneLine(record.rightName) << "\n";
        out << "scores " << record.leftScore << " " << record.rightScore << "\n";
        out << "field " << Utf16ToUtf8(FieldRows(record.startField)) << "\n";
        out << "bonuses " << Utf16ToUtf8(BonusRows(record.startBonuses)) << "\n";
        // Each word brings its own leading space, so a game without used words writes just
        // "words".
        out << "words";
        for (const std::u16string& word : record.startWords) out << " " << Utf16ToUtf8(word);
        out << "\n";
        for (const RecordedMove& move : record.moves) {
            out << "move " << (move.isLeft ? "L " : "R ");
            if (move.points) out << *move.points;
            else out << "-";
            // The one-character "." stands in for the letter, since ParseMove expects seven fields
            // and exactly one letter even for a skip.
            if (move.IsSkip()) out << " . -1 -1 ";
            else out << " " << Utf16ToUtf8(std::u16string(1, move.letter)) << " " << move.x << " " << move.y << " ";
            out << Utf16ToUtf8(BonusRows(move.bonuses)) << " " << Utf16ToUtf8(move.word) << "\n";
        }
        out << "end\n";
    }
    return out.str();
}

// A game counts only between its header and its "end". Lines outside are ignored, a new header
// discards an unfinished game before it, and a last game cut off before "end" is left out. The
// collected lines are views into text and are parsed before the function returns.
std::vector<GameRecord> ParseGameRecords(std::string_view text) {
    std::vector<GameRecord> records;
    std::vector<std::string_view> lines;
    bool isInRecord = false;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        // A last line without a line feed still counts; start then moves past the end and stops
        // the loop.
        if (end == std::string_view::npos) end = text.size();
        const std::string_view line = text.substr(start, end - start);
        start = end + 1;
        if (line == recordHeader) {
            isInRecord = true;
            lines.clear();
        } else if (line == "end") {
            if (isInRecord)
                if (std::optional<GameRecord> record = ParseRecord(lines)) records.push_back(std::move(*record));
            isInRecord = false;
        } else if (isInRecord) {
            lines.push_back(line);
        }
    }
    return records;
}

// A missing file and one that cannot be read look the same to the caller: no games.
std::vector<GameRecord> LoadGameRecords(const Platform::DataFolder& folder) {
    if (!folder.Exists(gameRecordsFile)) return {};
    const std::optional<std::string> text = folder.Read(gameRecordsFile);
    if (!text) return {};
    return ParseGameRecords(*text);
}

bool StoreGameRecord(const Platform::DataFolder& folder, GameRecord record) {
    std::vector<GameRecord> records = LoadGameRecords(folder);
    records.insert(records.begin(), std::move(record));
    // The newest game is in front, so cutting the tail drops the oldest: with 10 games kept, an
    // eleventh pushes out the one at the end.
    if (records.size() > keptGameRecords) records.resize(keptGameRecords);
    const bool isStored = folder.Write(gameRecordsFile, FormatGameRecords(records));
    if (!isStored) Platform::Log::Warning("the finished game could not be kept for its review");
    return isStored;
}

}  // namespace LettrixGame
