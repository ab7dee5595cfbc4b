// Replaying the record: the board, the bonuses and the used words advance move by move, and each
// position before a move gets one best-scoring search.
#include "game/GameReview.h"

#include "game/GameText.h"

#include "engine/Letters.h"
#include "engine/Scoring.h"
#include "engine/WordTries.h"

#include <algorithm>

namespace LettrixGame {
namespace {

// Rebuilds the positions of a recorded game and compares each move with the best one the search
// finds there. Replay carries the board, bonuses and used words forward: Enter sets the bonuses a
// move was played with, and Play then places its letter. BuildReview searches between those two
// steps and stores the results, from which TurnLine, BestLine, MatchedLine and ReviewText make the
// text. BoardBefore and BonusesBefore replay from the start for a single position, so they need no
// review.
struct Replay {
    Grid<char16_t> field;
    Grid<int32_t> bonuses;
    std::vector<std::u16string> used;

    explicit Replay(const GameRecord& record)
        : field(record.startField), bonuses(record.startBonuses), used(record.startWords) {}

    // The move's own bonuses first: they are those of the position it was played in.
    void Enter(const RecordedMove& move) {
        // Bonuses of another shape are ignored and the current ones stay, so the grid keeps
        // matching the board.
        if (move.bonuses.HasShape(field.Width(), field.Height())) bonuses = move.bonuses;
    }

    void Play(const RecordedMove& move) {
        Enter(move);
        if (move.IsSkip() || !field.Contains(move.x, move.y)) return;
        field(move.x, move.y) = move.letter;
        // The letter uses up the bonus of its cell. The next move's Enter normally replaces the
        // whole grid, so this shows mainly in the position after the last move.
        if (bonuses.Contains(move.x, move.y)) bonuses(move.x, move.y) = BonusKind::None;
        used.push_back(move.word);
    }
};

const std::u16string& SideName(const GameRecord& record, bool isLeft) {
    return isLeft ? record.leftName : record.rightName;
}

std::u16string MoveText(char16_t letter, int32_t x, int32_t y, std::u16string_view word, int32_t score) {
    return u"«" + std::u16string(word) + u"» (" + std::u16string(1, letter) + u" на " + CellName(x, y) + u") — " +
           PointsText(score);
}

// The cells of word with letter placed on (x, y), through that cell.
std::vector<BoardCell> WordPath(Grid<char16_t> field, int32_t x, int32_t y, char16_t letter, std::u16string_view word) {
    if (!field.Contains(x, y)) return {};
    // The board was passed by value, so the trial letter does not reach the replayed position.
    field(x, y) = letter;
    return FindWordPath(field, word, BoardCell{x, y}).value_or(std::vector<BoardCell>{});
}

}  // namespace

// A turn at or beyond the number of moves gives the final board.
Grid<char16_t> BoardBefore(const GameRecord& record, std::size_t turn) {
    Replay replay(record);
    for (std::size_t k = 0; k < turn && k < record.moves.size(); ++k) replay.Play(record.moves[k]);
    return replay.field;
}

Grid<int32_t> BonusesBefore(const GameRecord& record, std::size_t turn) {
    Replay replay(record);
    for (std::size_t k = 0; k < turn && k < record.moves.size(); ++k) replay.Play(record.moves[k]);
    // Playing the earlier moves is not enough, as bonuses may have changed since; the move's own
    // grid has the last word.
    if (turn < record.moves.size()) replay.Enter(record.moves[turn]);
    return replay.bonuses;
}

GameReview BuildReview(const GameRecord& record, const SearchTries& tries) {
    GameReview review;
    review.record = record;
    Replay replay(record);
    for (const RecordedMove& move : record.moves) {
        ReviewTurn turn;
        turn.move = move;
        // Has to come before the search, because the search and both scores read the bonuses of
        // this position.
        replay.Enter(move);
        if (std::optional<Turn> best = FindBestScoringTurn(tries, replay.field, replay.used, &replay.bonuses)) {
            const int32_t kind =
                replay.bonuses.Contains(best->i, best->j) ? replay.bonuses(best->i, best->j) : BonusKind::None;
            // Scored by the same WordScore rule as the played move below, from word length and the
            // bonus under the new letter, so the two numbers can be compared.
            turn.best = ScoredTurn{*best, WordScore(static_cast<int32_t>(best->wrd.size()), kind)};
        }
        if (turn.best)
            turn.bestPath =
                WordPath(replay.field, turn.best->turn.i, turn.best->turn.j, turn.best->turn.c, turn.best->turn.wrd);
        if (!move.IsSkip() && replay.field.Contains(move.x, move.y)) {
            turn.score = WordScore(static_cast<int32_t>(move.word.size()), replay.bonuses(move.x, move.y));
            turn.path = WordPath(replay.field, move.x, move.y, move.letter, move.word);
            // A tie counts as best: 8 points against a best of 8 match even when the words differ.
            // A played word also counts when the search found nothing.
            turn.isBest = !turn.best || turn.score >= turn.best->score;
        }
        (move.isLeft ? review.leftTurns : review.rightTurns) += 1;
        if (turn.isBest) (move.isLeft ? review.leftBest : review.rightBest) += 1;
        // Played last, since everything above needs the board without this letter and the used
        // words without this word.
        replay.Play(move);
        review.turns.push_back(std::move(turn));
    }
    return review;
}

// Columns are letters without "ё" and "й", rows count from 1: (1, 3) is "б4" and (9, 0) is "к1". A
// column outside the 14 letters shows as "?".
std::u16string CellName(int32_t x, int32_t y) {
    constexpr std::u16string_view columns = u"абвгдежзиклмно";
    const std::u16string column = x >= 0 && static_cast<std::size_t>(x) < columns.size()
                                      ? std::u16string(1, columns[static_cast<std::size_t>(x)])
                                      : u"?";
    return column + NumberText(y + 1);
}

std::u16string PointsText(int32_t points) {
    return CountedText(points, u"очко", u"очка", u"очков");
}

// The turn has to be a valid index into review.turns; the printed number is one higher. A move
// reads like "1. Name: «слово» (т на б4) — 5 очков".
std::u16string TurnLine(const GameReview& review, std::size_t turn) {
    const ReviewTurn& t = review.turns[turn];
    std::u16string line =
        NumberText(static_cast<int64_t>(turn) + 1) + u". " + SideName(review.record, t.move.isLeft) + u": ";
    if (t.move.IsSkip()) return line + u"пропуск хода";
    return line + MoveText(t.move.letter, t.move.x, t.move.y, t.move.word, t.score);
}

std::u16string BestLine(const ReviewTurn& turn) {
    if (!turn.best) return u"Слов в этой позиции не было";
    const Turn& best = turn.best->turn;
    std::u16string line = u"Лучший ход: " + MoveText(best.c, best.i, best.j, best.wrd, turn.best->score);
    if (turn.isBest) line += u" ✓";
    return line;
}

std::u16string MatchedLine(const GameReview& review) {
    return u"Лучших ходов: " + review.record.leftName + u" " + NumberText(review.leftBest) + u" из " +
           NumberText(review.leftTurns) + u", " + review.record.rightName + u" " + NumberText(review.rightBest) +
           u" из " + NumberText(review.rightTurns);
}

std::u16string ReviewText(const GameReview& review) {
    const GameRecord& record = review.record;
    std::u16string text = u"Разбор партии: " + record.leftName + u" " + NumberText(record.leftScore) + u" : " +
                          NumberText(record.rightScore) + u" " + record.rightName + u"\n";
    text += MatchedLine(review) + u"\n";
    for (std::size_t k = 0; k < review.turns.size(); ++k) {
        text += u"\n" + TurnLine(review, k) + u"\n   " + BestLine(review.turns[k]);
    }
    return text + u"\n";
}

// Building the tries is kept to once per list. Lists are compared by pointer, not by content, and
// builtFrom holds the list alive so that a new one cannot turn up at the same address. The test
// for missing tries covers a first call with a null list, which equals the initial builtFrom and
// gets empty tries. The returned reference lasts until a call with another list.
const WordTries& ReviewTries(const std::shared_ptr<const std::u16string>& list) {
    static std::shared_ptr<const std::u16string> builtFrom;
    static std::unique_ptr<WordTries> tries;
    if (!tries || builtFrom != list) {
        tries = std::make_unique<WordTries>();
        if (list) tries->AddList(*list);
        builtFrom = list;
    }
    return *tries;
}

}  // namespace LettrixGame
