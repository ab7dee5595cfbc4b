// A turn shows the board after the played move: the played word amber with its new letter teal;
// the best move's word ringed green, its new letter (where the played one did not take that cell)
// on dark green.
#include "game/ReviewView.h"

#include "game/DictionaryCache.h"
#include "game/GameArt.h"
#include "game/GameText.h"

#include "engine/ContentFiles.h"
#include "engine/Letters.h"
#include "engine/Scoring.h"
#include "engine/WordTries.h"

#include "platform/Clipboard.h"
#include "platform/World.h"

#include <algorithm>
#include <cstdlib>

namespace LettrixGame {
namespace {

namespace ArtNs = LettrixGame::Art;

// Steps through the turns of reviewed games and paints each on a small board. Open and SwitchGame
// choose a record and call Build, which computes its review and returns to the first turn; Step
// only moves the turn. Both ways end in Show, which works out the letter and mark of each cell
// anew, keeps them for LetterAt and MarkAt, and copies them to whichever labels and sprites are
// bound.
constexpr Platform::Color bestGreen = Platform::Color::Hex(0x6A994E);
constexpr Platform::Color bestGreenDark = Platform::Color::Hex(0x4A7336);

std::u16string BonusBadge(int32_t kind) {
    if (kind == BonusKind::DoubleWord) return u"×2";
    if (kind < BonusKind::first || kind > BonusKind::last) return u"";
    // The score of a word of length 0 serves as the bonus's own shift. The sign is written by hand
    // to get a typographic minus, hence the absolute value: -2 shows as "−2".
    const int32_t shift = WordScore(0, kind);
    return (shift > 0 ? u"+" : u"−") + NumberText(std::abs(shift));
}

bool Holds(const std::vector<BoardCell>& path, int32_t x, int32_t y) {
    return std::find(path.begin(), path.end(), BoardCell{x, y}) != path.end();
}

}  // namespace

void ReviewView::Open(std::vector<GameRecord> records, std::size_t game) {
    records_ = std::move(records);
    // The empty case is tested first, because size() - 1 would wrap round to a huge number there.
    game_ = records_.empty() ? 0 : std::min(game, records_.size() - 1);
    Build();
    Owner().SetActive(true);
}

// The turn goes back to 0 because the old index may lie past the end of the new game. With no
// records the review is emptied, so nothing of an earlier game stays on show.
void ReviewView::Build() {
    turn_ = 0;
    if (records_.empty()) {
        review_ = {};
    } else {
        // The local shared pointer keeps the list alive while the review is built.
        const std::shared_ptr<const std::u16string> list = wordList ? wordList : ShippedWordList(fullWordListFile);
        review_ = BuildReview(records_[game_], ReviewTries(list).ForSearch());
    }
    Show();
}

void ReviewView::Step(int delta) {
    if (review_.turns.empty()) return;
    const auto last = static_cast<int64_t>(review_.turns.size()) - 1;
    // The sum is signed so that a step back from turn 0 gives -1 and is clamped to 0, where an
    // unsigned one would wrap. With 20 turns, +5 from index 18 gives 23 and stops at 19.
    turn_ = static_cast<std::size_t>(std::clamp<int64_t>(static_cast<int64_t>(turn_) + delta, 0, last));
    Show();
}

void ReviewView::SwitchGame(int delta) {
    if (records_.empty()) return;
    const auto last = static_cast<int64_t>(records_.size()) - 1;
    const auto next = static_cast<std::size_t>(std::clamp<int64_t>(static_cast<int64_t>(game_) + delta, 0, last));
    // At either end the game stays the same, and returning here keeps the shown turn and spares a
    // new search.
    if (next == game_) return;
    game_ = next;
    Build();
}

bool ReviewView::CopyText() {
    if (records_.empty()) return false;
    Platform::World* world = GetWorldOrNull();
    // A world without a clipboard makes the copy return false, as does a SetText that fails.
    Platform::Clipboard* clipboard = world != nullptr ? world->GetServices().clipboard : nullptr;
    return clipboard != nullptr && clipboard->SetText(ReviewText(review_));
}

char16_t ReviewView::LetterAt(int32_t x, int32_t y) const {
    // Cells are numbered by column, then row: with side 5, cell (2, 3) is 13. The row must lie
    // within the side, or the index falls in another column. Before the first Show the list is
    // empty and the cell reads as empty.
    const std::size_t k = static_cast<std::size_t>(x * side + y);
    return k < shownLetters_.size() ? shownLetters_[k] : emptyCell;
}

ReviewView::Mark ReviewView::MarkAt(int32_t x, int32_t y) const {
    const std::size_t k = static_cast<std::size_t>(x * side + y);
    return k < shownMarks_.size() ? shownMarks_[k] : Mark::None;
}

void ReviewView::Show() {
    const std::size_t cellCount = static_cast<std::size_t>(side * side);
    shownLetters_.assign(cellCount, emptyCell);
    shownMarks_.assign(cellCount, Mark::None);
    const bool hasTurn = turn_ < review_.turns.size();
    const GameRecord& record = review_.record;
    Grid<char16_t> board = BoardBefore(record, turn_);
    const Grid<int32_t> kinds = BonusesBefore(record, turn_);
    const ReviewTurn* shown = hasTurn ? &review_.turns[turn_] : nullptr;
    // The record's board is the one before the turn, so the played letter is added here. A skip
    // places none.
    if (shown != nullptr && !shown->move.IsSkip() && board.Contains(shown->move.x, shown->move.y))
        board(shown->move.x, shown->move.y) = shown->move.letter;
    for (int32_t x = 0; x < side; ++x) {
        for (int32_t y = 0; y < side; ++y) {
            const std::size_t k = static_cast<std::size_t>(x * side + y);
            char16_t letter = board.Contains(x, y) ? board(x, y) : emptyCell;
            Mark mark = Mark::None;
            if (shown != nullptr) {
                const bool isPlayed = Holds(shown->path, x, y), isBest = Holds(shown->bestPath, x, y);
                const bool isPlayedCell = !shown->move.IsSkip() && shown->move.x == x && shown->move.y == y;
                const bool isBestCell = shown->best && shown->best->turn.i == x && shown->best->turn.j == y;
                // The best letter fills only an empty cell. When both moves use one cell, the
                // played letter stays in view.
                if (isBestCell && letter == emptyCell) letter = shown->best->turn.c;
                // A cell can meet several of these tests and the first one wins, so the new
                // letters come before the paths. A played letter that the best word also uses is
                // PlayedLetter, not Both, and gets no ring.
                if (isPlayedCell) mark = Mark::PlayedLetter;
                else if (isBestCell) mark = Mark::BestLetter;
                else if (isPlayed && isBest) mark = Mark::Both;
                else if (isPlayed) mark = Mark::Played;
                else if (isBest) mark = Mark::Best;
            }
            shownLetters_[k] = letter;
            shownMarks_[k] = mark;
            // The size and null checks let the window bind fewer controls than there are cells;
            // the stored letters and marks are filled all the same.
            if (k < letters.size() && letters[k] != nullptr) {
                letters[k]->text = letter == emptyCell ? u"" : std::u16string(1, letter);
                const bool isDark = mark == Mark::PlayedLetter || mark == Mark::BestLetter;
                letters[k]->color = isDark ? ArtNs::white : ArtNs::ink;
            }
            // A badge shows only where no letter is drawn, so the cell of the best move's new
            // letter loses its badge too.
            if (k < bonuses.size() && bonuses[k] != nullptr)
                bonuses[k]->text = kinds.Contains(x, y) && letter == emptyCell ? BonusBadge(kinds(x, y)) : u"";
            if (k < cells.size() && cells[k] != nullptr) {
                switch (mark) {
                    case Mark::None: cells[k]->color = letter == emptyCell ? ArtNs::paper : ArtNs::cream; break;
                    case Mark::Played: cells[k]->color = ArtNs::amber; break;
                    case Mark::PlayedLetter: cells[k]->color = ArtNs::teal; break;
                    case Mark::Best: cells[k]->color = ArtNs::cream; break;
                    case Mark::BestLetter: cells[k]->color = bestGreenDark; break;
                    // Filled like a played cell; the green ring drawn below tells the two apart.
                    case Mark::Both: cells[k]->color = ArtNs::amber; break;
                }
            }
            if (k < rings.size() && rings[k] != nullptr) {
                const bool isRinged = mark == Mark::Best || mark == Mark::BestLetter || mark == Mark::Both;
                // A ring that is not wanted keeps its colour at zero alpha, so its object need not
                // be switched off.
                rings[k]->color = isRinged ? bestGreen : bestGreen.WithAlpha(0);
            }
        }
    }
    if (header != nullptr) {
        std::u16string text = record.leftName + u" " + NumberText(record.leftScore) + u" : " +
                              NumberText(record.rightScore) + u" " + record.rightName;
        // The game's number is given only when there is a choice, counted from 1: index 0 of 3
        // records reads "Партия 1 из 3".
        if (records_.size() > 1)
            text = u"Партия " + NumberText(static_cast<int64_t>(game_) + 1) + u" из " +
                   NumberText(static_cast<int64_t>(records_.size())) + u": " + text;
        header->text = records_.empty() ? u"Сыгранных партий пока нет" : text;
    }
    if (matched != nullptr) matched->text = records_.empty() ? u"" : MatchedLine(review_);
    if (position != nullptr)
        position->text = hasTurn ? u"Ход " + NumberText(static_cast<int64_t>(turn_) + 1) + u" из " +
                                       NumberText(static_cast<int64_t>(review_.turns.size()))
                                 : u"";
    if (turnLine != nullptr) turnLine->text = hasTurn ? TurnLine(review_, turn_) : u"";
    if (bestLine != nullptr) {
        // shown is non-null exactly when hasTurn is true, so the dereference must stay behind that
        // test.
        bestLine->text = hasTurn ? BestLine(*shown) : u"";
        bestLine->color = shown != nullptr && shown->isBest ? ArtNs::tealDark : ArtNs::greenText;
    }
    // Older games have higher indexes. Adding 1 to the index, rather than taking 1 from the size,
    // gives false for an empty list without wrapping.
    if (olderGame != nullptr) olderGame->SetActive(game_ + 1 < records_.size());
    if (newerGame != nullptr) newerGame->SetActive(game_ > 0 && !records_.empty());
}

}  // namespace LettrixGame
