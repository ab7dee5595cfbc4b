// The game rules of an online table and its checkpoint encoding.
#include "server/GameTable.h"

#include "engine/Turn.h"

#include <cassert>

namespace LettrixServer {
namespace {

// Applies turns to one table's game state, decides when the counters end the game, and turns that
// state into bytes and back. Check judges a word without changing anything, PlayWord or PlaySkip
// applies the turn and passes the move to the other seat, and EndAfterMove reads the counters that
// turn left behind. The End functions only compute a result and do not store it. Encode and Decode
// walk the same fields in the same order, so a change to one needs the matching change in the
// other.
constexpr int32_t startRow = 2;
constexpr int32_t skipsToEnd = 6;
constexpr int32_t forcedSkipsToLose = 3;
// Encode writes this first and Decode refuses any other value, so raise it whenever the layout
// changes.
constexpr uint8_t checkpointFormat = 1;

class Writer {
public:
    void Byte(uint8_t value) { bytes.push_back(value); }
    // Writes the high byte first, whatever the machine's byte order: 258 becomes 0, 0, 1, 2.
    // Negative values pass through uint32_t and come back unchanged in Reader::Int.
    void Int(int32_t value) {
        for (int shift = 24; shift >= 0; shift -= 8)
            bytes.push_back(static_cast<uint8_t>(static_cast<uint32_t>(value) >> shift));
    }
    void Text(const std::u16string& text) {
        Int(static_cast<int32_t>(text.size()));
        for (const char16_t c : text) {
            bytes.push_back(static_cast<uint8_t>(c >> 8));
            bytes.push_back(static_cast<uint8_t>(c));
        }
    }
    std::vector<uint8_t> bytes;
};

class Reader {
public:
    explicit Reader(std::span<const uint8_t> bytes) : bytes_(bytes) {}
    bool Byte(uint8_t& value) {
        if (position_ >= bytes_.size()) return false;
        value = bytes_[position_++];
        return true;
    }
    bool Int(int32_t& value) {
        // position_ never passes the end, so the subtraction cannot wrap; a short read fails
        // before any byte is taken.
        if (bytes_.size() - position_ < 4) return false;
        uint32_t v = 0;
        for (int k = 0; k < 4; ++k) v = (v << 8) | bytes_[position_++];
        value = static_cast<int32_t>(v);
        return true;
    }
    bool Text(std::u16string& text) {
        int32_t size = 0;
        // The length counts UTF-16 units of two bytes each, so 3 needs 6 bytes left. Testing it
        // before the resize keeps a damaged length from causing a huge allocation.
        if (!Int(size) || size < 0 || static_cast<std::size_t>(size) * 2 > bytes_.size() - position_) return false;
        text.resize(static_cast<std::size_t>(size));
        for (char16_t& c : text) {
            c = static_cast<char16_t>((bytes_[position_] << 8) | bytes_[position_ + 1]);
            position_ += 2;
        }
        return true;
    }
    bool AtEnd() const { return position_ == bytes_.size(); }

private:
    std::span<const uint8_t> bytes_;
    std::size_t position_ = 0;
};

}  // namespace

const char* EndReasonName(EndReason reason) {
    switch (reason) {
        case EndReason::Score: return "score";
        case EndReason::Surrender: return "surrender";
        case EndReason::Skips: return "skips";
        case EndReason::Timeouts: return "timeouts";
        case EndReason::Abandoned: return "abandoned";
    }
    return "score";
}

GameTable::GameTable(int32_t gameType, const std::u16string& startWord, int firstSeat, std::mt19937_64& random)
    : gameType_(gameType), toMove_(firstSeat), firstSeat_(firstSeat) {
    assert(startWord.size() == boardSide && "the start word fills the middle row");
    // The grid starts out zeroed, and 0 is a real bonus kind, so the cells have to be cleared
    // first.
    for (auto& row : bonuses_) row.fill(noBonus);
    for (int32_t x = 0; x < boardSide; ++x) board_[startRow][x] = startWord[static_cast<std::size_t>(x)];
    // Listing the start word as used puts it in front, where StartWord looks, and lets Check see
    // it along with the played words.
    usedWords_.push_back(startWord);
    if (gameType == 1) {
        std::uniform_int_distribution<int> fifth(0, 4);
        std::uniform_int_distribution<int> kind(0, 6);
        for (int32_t r = 0; r < boardSide; ++r) {
            for (int32_t x = 0; x < boardSide; ++x) {
                if (r != startRow && fifth(random) == 0) bonuses_[r][x] = static_cast<int8_t>(kind(random));
            }
        }
    }
}

MoveVerdict GameTable::Check(const WordCheck& wordList, int32_t r, int32_t x, char16_t c,
                             std::u16string_view word) const {
    return CheckMove(board_, usedWords_, wordList, r, x, c, word);
}

// Does not test the move again: the cell, letter and word must have passed Check for this same
// position.
AppliedMove GameTable::PlayWord(int32_t r, int32_t x, char16_t c, const std::u16string& word) {
    const int seat = toMove_;
    board_[r][x] = c;
    const int8_t bonus = bonuses_[r][x];
    scores_[seat] += WordScore(static_cast<int32_t>(word.size()), bonus);
    bonuses_[r][x] = noBonus;
    usedWords_.push_back(word);
    turns_.push_back(word);
    skipsInRow_ = 0;
    forcedSkipsInRow_[seat] = 0;
    lastMover_ = seat;
    toMove_ = 1 - seat;
    return {r, x, c, word, scores_[seat], bonus < 0 ? uint8_t{255} : static_cast<uint8_t>(bonus)};
}

// A chosen skip still adds to skipsInRow_ but resets the seat's forced run, so only timeouts on
// successive turns of the same seat add up.
AppliedMove GameTable::PlaySkip(bool isForced) {
    const int seat = toMove_;
    turns_.emplace_back(LettrixGame::skipMarker);
    ++skipsInRow_;
    forcedSkipsInRow_[seat] = isForced ? forcedSkipsInRow_[seat] + 1 : 0;
    lastMover_ = seat;
    toMove_ = 1 - seat;
    return {-1, -1, u' ', std::u16string(LettrixGame::skipMarker), scores_[seat], 255};
}

std::optional<GameEnding> GameTable::EndAfterMove() const {
    // The skip rule goes first. If one seat skips by choice and the next five skips are all
    // forced, the sixth completes both six in a row and the other seat's third forced skip, and
    // the game is settled by score, not as a loss.
    if (skipsInRow_ >= skipsToEnd) return EndByScore(EndReason::Skips);
    if (lastMover_ >= 0 && forcedSkipsInRow_[lastMover_] >= forcedSkipsToLose)
        return EndByLoss(lastMover_, EndReason::Timeouts);
    return std::nullopt;
}

GameEnding GameTable::EndByScore(EndReason reason) const {
    // -1 for both seats is the draw and stays when the scores are equal; 30 against 24 gives {1,
    // 0}.
    GameEnding ending{reason, {-1, -1}};
    if (scores_[0] > scores_[1]) ending.results = {1, 0};
    if (scores_[1] > scores_[0]) ending.results = {0, 1};
    return ending;
}

GameEnding GameTable::EndByLoss(int losingSeat, EndReason reason) const {
    GameEnding ending{reason, {1, 1}};
    ending.results[losingSeat] = 0;
    return ending;
}

std::vector<uint8_t> GameTable::Encode() const {
    Writer out;
    out.Byte(checkpointFormat);
    out.Int(gameType_);
    for (const auto& row : board_) {
        for (const char16_t c : row) out.Int(c);
    }
    for (const auto& row : bonuses_) {
        for (const int8_t kind : row) out.Byte(static_cast<uint8_t>(kind));
    }
    out.Int(scores_[0]);
    out.Int(scores_[1]);
    out.Int(static_cast<int32_t>(usedWords_.size()));
    for (const auto& word : usedWords_) out.Text(word);
    out.Int(static_cast<int32_t>(turns_.size()));
    for (const auto& turn : turns_) out.Text(turn);
    out.Byte(static_cast<uint8_t>(toMove_));
    out.Byte(static_cast<uint8_t>(firstSeat_));
    out.Int(skipsInRow_);
    out.Int(forcedSkipsInRow_[0]);
    out.Int(forcedSkipsInRow_[1]);
    // A full Int, unlike the two seats above, because it is -1 before the first turn. ending_ is
    // not written, so a decoded table has none.
    out.Int(lastMover_);
    return out.bytes;
}

std::optional<GameTable> GameTable::Decode(std::span<const uint8_t> bytes) {
    Reader in(bytes);
    GameTable table;
    uint8_t format = 0, toMove = 0, firstSeat = 0;
    if (!in.Byte(format) || format != checkpointFormat || !in.Int(table.gameType_)) return std::nullopt;
    for (auto& row : table.board_) {
        for (char16_t& c : row) {
            int32_t value = 0;
            if (!in.Int(value) ||
                (value != LettrixGame::emptyCell && !LettrixGame::IsBoardLetter(static_cast<char16_t>(value)))) {
                return std::nullopt;
            }
            c = static_cast<char16_t>(value);
        }
    }
    for (auto& row : table.bonuses_) {
        for (int8_t& kind : row) {
            uint8_t value = 0;
            if (!in.Byte(value)) return std::nullopt;
            kind = static_cast<int8_t>(value);
            if (kind < noBonus || kind > 6) return std::nullopt;
        }
    }
    int32_t count = 0;
    // At least one word is required because StartWord reads the front of this list.
    if (!in.Int(table.scores_[0]) || !in.Int(table.scores_[1]) || !in.Int(count) || count < 1 || count > 64)
        return std::nullopt;
    table.usedWords_.resize(static_cast<std::size_t>(count));
    for (auto& word : table.usedWords_) {
        if (!in.Text(word)) return std::nullopt;
    }
    if (!in.Int(count) || count < 0 || count > 4096) return std::nullopt;
    table.turns_.resize(static_cast<std::size_t>(count));
    for (auto& turn : table.turns_) {
        if (!in.Text(turn)) return std::nullopt;
    }
    // toMove_ indexes the score and skip arrays, so a value other than 0 or 1 must be refused
    // here.
    if (!in.Byte(toMove) || !in.Byte(firstSeat) || toMove > 1 || firstSeat > 1) return std::nullopt;
    table.toMove_ = toMove;
    table.firstSeat_ = firstSeat;
    // Leftover bytes count as damage too. -1 is a valid last mover, which EndAfterMove tests for
    // before it indexes.
    if (!in.Int(table.skipsInRow_) || !in.Int(table.forcedSkipsInRow_[0]) || !in.Int(table.forcedSkipsInRow_[1]) ||
        !in.Int(table.lastMover_) || !in.AtEnd() || table.lastMover_ < -1 || table.lastMover_ > 1) {
        return std::nullopt;
    }
    return table;
}

}  // namespace LettrixServer
