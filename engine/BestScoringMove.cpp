// One strongest-level search per empty cell, on a copy of the board whose other empty cells hold
// a mark that is no letter: the search then tries only that cell and never walks the others.
#include "engine/BestScoringMove.h"

#include "engine/Letters.h"
#include "engine/Scoring.h"

namespace LettrixGame {
namespace {

constexpr char16_t closedCell = u'#';
constexpr int strongest = 3;

}  // namespace

std::optional<ScoredTurn> FindBestScoringTurn(const SearchTries& tries, const Grid<char16_t>& field,
                                              const Grid<int32_t>* bonuses, std::span<const std::u16string> usedWords) {
    Grid<char16_t> closed = field;
    for (int32_t x = 0; x < field.Width(); ++x) {
        for (int32_t y = 0; y < field.Height(); ++y) {
            if (field(x, y) == emptyCell) closed(x, y) = closedCell;
        }
    }
    std::optional<ScoredTurn> best;
    for (int32_t x = 0; x < field.Width(); ++x) {
        for (int32_t y = 0; y < field.Height(); ++y) {
            if (field(x, y) != emptyCell) continue;
            closed(x, y) = emptyCell;
            std::optional<Turn> turn = FindBestTurn(tries, closed, usedWords, strongest);
            closed(x, y) = closedCell;
            if (!turn) continue;
            const int32_t kind = bonuses != nullptr && bonuses->Contains(x, y) ? (*bonuses)(x, y) : BonusKind::None;
            const int32_t score = WordScore(static_cast<int32_t>(turn->wrd.size()), kind);
            if (!best || score > best->score) best = ScoredTurn{std::move(*turn), score};
        }
    }
    return best;
}

}  // namespace LettrixGame
