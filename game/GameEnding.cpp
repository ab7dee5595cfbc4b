// The server ends a game by surrender, by the same seat's third forced skip in a row (that seat
// loses), by six skips in a row or by no move being possible (both by score), or by abandonment.
// Each reason below is named only when what the app saw shows it; the rest say no more than
// the result does.
#include "game/GameEnding.h"

#include "engine/Letters.h"
#include "engine/Lettrix.h"

#include <algorithm>

namespace LettrixGame {
namespace {

// The last `count` moves of one side (or of both, with `side` empty) are all skips.
bool EndsInSkips(const std::vector<PlayedMove>& moves, std::optional<bool> side, int count, bool forcedOnly) {
    int seen = 0;
    for (auto it = moves.rbegin(); it != moves.rend() && seen < count; ++it) {
        if (side && it->isLeft != *side) continue;
        if (!it->IsSkip() || (forcedOnly && !it->isForcedSkip)) return false;
        ++seen;
    }
    return seen == count;
}

int32_t ScoreResult(int32_t left, int32_t right) {
    return left == right ? GameOverStatus::Draw : (left > right ? GameOverStatus::Won : GameOverStatus::Lost);
}

}  // namespace

EndReason OnlineEndReason(const OnlineEndView& view) {
    const bool matchesScores = view.result == ScoreResult(view.leftScore, view.rightScore);
    if (view.result == GameOverStatus::Lost && view.hasSentSurrender) return EndReason::Surrender;
    if (view.isBoardFull && matchesScores) return EndReason::BoardFull;
    if (EndsInSkips(view.moves, std::nullopt, 6, false) && matchesScores) return EndReason::SixSkips;
    if (view.result == GameOverStatus::Lost && EndsInSkips(view.moves, true, 3, true)) return EndReason::Timeouts;
    if (view.result == GameOverStatus::Won && EndsInSkips(view.moves, false, 3, false)) return EndReason::OpponentSkips;
    if (!view.canSideToMoveMove && matchesScores) return EndReason::NoMoves;
    if (view.result == GameOverStatus::Won) return EndReason::OpponentGaveUp;
    if (matchesScores) return EndReason::ByScore;
    return EndReason::Unexplained;
}

bool IsBoardFull(const Grid<char16_t>& field) {
    for (int32_t x = 0; x < field.Width(); ++x)
        for (int32_t y = 0; y < field.Height(); ++y)
            if (field(x, y) == emptyCell) return false;
    return true;
}

EndReason EndByScoreReason(bool isBoardFull) {
    return isBoardFull ? EndReason::BoardFull : EndReason::NoMoves;
}

std::u16string EndReasonText(EndReason reason, int32_t gameMode, const std::u16string& surrenderer) {
    switch (reason) {
        case EndReason::Surrender:
            return gameMode == GameMode::TwoOnOneDevice ? surrenderer + u" сдаётся" : u"Вы сдались";
        case EndReason::OpponentGaveUp: return u"Соперник сдался или вышел из игры";
        case EndReason::Timeouts: return u"Время хода вышло три раза подряд";
        case EndReason::OpponentSkips: return u"Соперник пропустил три хода подряд";
        case EndReason::SixSkips: return u"Шесть пропусков подряд";
        case EndReason::NoMoves: return u"Ходов больше нет";
        case EndReason::BoardFull: return u"Поле заполнено";
        case EndReason::ByScore: return u"Партия окончена по очкам";
        case EndReason::Unexplained: return u"Партия окончена сервером";
    }
    return {};
}

}  // namespace LettrixGame
