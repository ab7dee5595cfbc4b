/*
 * Lets the move search answer its own moves through whole games and copies the position before
 * each search. One generator, seeded once, supplies the start word choice and the strength of each
 * move, so an extra draw anywhere shifts everything after it.
 */
#include "engine/SelfPlay.h"

#include "engine/WordRules.h"

#include <random>

namespace LettrixGame {

std::vector<SelfPlayPosition> SelfPlayPositions(const WordTries& tries, std::u16string_view startList, int games,
                                                uint32_t seed) {
    constexpr int32_t side = 5;
    std::mt19937 generator(seed);
    const UniformInt uniform = [&](int32_t first, int32_t last) {
        return std::uniform_int_distribution<int32_t>(first, last)(generator);
    };
    std::vector<SelfPlayPosition> positions;
    for (int game = 0; game < games; ++game) {
        const std::optional<std::u16string> start = ChooseStartWord(startList, side, uniform);
        // Without a start word the remaining games are dropped too, and the positions gathered so
        // far are returned.
        if (!start) break;
        SelfPlayPosition position{Grid<char16_t>(side, side, u' '), {*start}, 0};
        // side / 2 is 2, so the five letters go to (0, 2) through (4, 2).
        for (int32_t x = 0; x < side; ++x) position.field(x, side / 2) = (*start)[static_cast<std::size_t>(x)];
        while (true) {
            positions.push_back(position);
            const std::optional<Turn> turn = tries.BestTurn(position.field, position.used, uniform(0, 3));
            if (!turn) break;
            position.field(turn->i, turn->j) = turn->c;
            position.used.push_back(turn->wrd);
            ++position.moveNumber;
        }
    }
    return positions;
}

}  // namespace LettrixGame
