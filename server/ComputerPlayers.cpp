// Computer players: faces, thinking times and moves.
#include "server/ComputerPlayers.h"

#include "server/Dictionary.h"
#include "server/ServerContext.h"
#include "server/ServerLog.h"

#include "engine/MoveSearch.h"
#include "engine/Utf.h"
#include "engine/WireRows.h"

#include <asio/post.hpp>

namespace LettrixServer {

// Gives a computer player its face, draws its delay, searches for its move on a separate thread
// pool and applies the result as a checked word or a skip. Think copies what the search needs on
// the caller's thread, runs the search on the pool and posts the answer to the table's shard,
// where Play can check it against the table before applying it. The constructor makes sure there
// is at least one name, and both face methods rely on that.
ComputerPlayers::ComputerPlayers(const ServerConfig& config, const Dictionary& dictionary,
                                 std::vector<std::u16string> names)
    : config_(config),
      dictionary_(dictionary),
      names_(std::move(names)),
      pool_(static_cast<std::size_t>(std::max(1, config.engineThreads))) {
    if (names_.empty()) names_.push_back(u"Робот");
}

ComputerPlayers::~ComputerPlayers() {
    // Waits for searches still queued or running while the members they use are alive. Each one
    // ends by posting to its home shard, so the shards must outlive this object.
    pool_.join();
}

std::pair<int32_t, BotProfile> ComputerPlayers::Face(int32_t playerExp, std::mt19937_64& random) const {
    const std::size_t k = std::uniform_int_distribution<std::size_t>(0, names_.size() - 1)(random);
    BotProfile face{names_[k], std::max(0, playerExp + std::uniform_int_distribution<int32_t>(-40, 40)(random)),
                    std::uniform_int_distribution<int32_t>(0, 50)(random)};
    // Name 0 becomes account -1 and name 1 becomes -2, so FaceOf can find the name again from the
    // number.
    return {-static_cast<int32_t>(k + 1), std::move(face)};
}

BotProfile ComputerPlayers::FaceOf(int32_t accountId) const {
    // Inverts Face: -3 gives index 2. The remainder keeps the index in range when the list is
    // shorter than the number needs: -12 with 10 names gives 11 % 10 = 1.
    const std::size_t k = static_cast<std::size_t>(-accountId - 1) % names_.size();
    return BotProfile{names_[k], 0, 0};
}

SteadyTime ComputerPlayers::DueAt(SteadyTime now, std::mt19937_64& random) const {
    // With the bounds swapped, say 5 and 3, both ends become 3; the distribution needs its low end
    // not above its high end.
    const double low = std::min(config_.botDelayMinSeconds, config_.botDelayMaxSeconds);
    const double delay = std::uniform_real_distribution<double>(low, std::max(low, config_.botDelayMaxSeconds))(random);
    return now + Seconds(delay);
}

void ComputerPlayers::Think(Shard& home, const GameTable& game, std::mt19937_64& random,
                            std::function<void(std::optional<LettrixGame::Turn>)> done) {
    const int difficulty = std::uniform_int_distribution<int>(1, 3)(random);
    // Copied here, as the letters are below, so that the pool never reads a table its shard may be
    // changing.
    std::vector<std::u16string> used(game.UsedWords().begin(), game.UsedWords().end());
    asio::post(pool_, [this, &home, difficulty, grid = ToEngineGrid(game.Letters()), used = std::move(used),
                       done = std::move(done)]() mutable {
        std::optional<LettrixGame::Turn> turn =
            LettrixGame::FindBestTurn(dictionary_.Tries().ForSearch(), grid, used, difficulty);
        home.Post([turn = std::move(turn), done = std::move(done)]() mutable { done(std::move(turn)); });
    });
}

AppliedMove ComputerPlayers::Play(GameTable& next, const std::optional<LettrixGame::Turn>& turn,
                                  int32_t tableId) const {
    if (!turn || turn->wrd == LettrixGame::skipMarker) return next.PlaySkip(false);
    const int32_t r = LettrixGame::WireRow(turn->j);
    const int32_t x = turn->i;
    const MoveVerdict verdict = next.Check(dictionary_.CheckList(), r, x, turn->c, turn->wrd);
    if (verdict == MoveVerdict::Accepted) return next.PlayWord(r, x, turn->c, turn->wrd);
    LogWarning("table {}: the computer's word \"{}\" fails the move check ({}); it skips", tableId,
               LettrixGame::Utf16ToUtf8(turn->wrd), static_cast<int>(verdict));
    return next.PlaySkip(false);
}

}  // namespace LettrixServer
