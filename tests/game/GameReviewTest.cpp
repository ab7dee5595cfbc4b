// The review of a finished game: an offline game played to its end and reviewed from the game-over
// window, each turn's best move against the brute-force scorer, stepping, the text copy, the kept
// games on disk, and an online game's review built from its echoes.
#include "GameTestApp.h"
#include "TinyBoard.h"

#include "game/GameRecord.h"
#include "game/GameReview.h"
#include "game/ReviewView.h"

#include "engine/ContentFiles.h"
#include "engine/Scoring.h"
#include "game/DictionaryCache.h"
#include "platform/Clipboard.h"
#include "platform/DataFolder.h"
#include "tests/engine/BruteForceScorer.h"

#include <gtest/gtest.h>

namespace GameTests {
namespace {

using LettrixGame::BoardBefore;
using LettrixGame::BonusesBefore;
using LettrixGame::GameRecord;
using LettrixGame::Lettrix;
using LettrixGame::ReviewView;
using LettrixGame::Turn;

// Runs a game to its end in a headless app, then checks the game's record and the review built
// from it. One test plays by clicks against the computer, the other hands echoed turns straight to
// the game screen, and both then open the review window. Most expected values are worked out again
// from the record and compared with the view. The game's state is largely static in Lettrix, so
// each test starts its own board first.
class Review : public ::testing::Test {
protected:
    ReviewView& View() { return *app_.Find("GameReview")->GetComponent<ReviewView>(); }

    // The asserts return from this helper only, so a caller has to check HasFatalFailure
    // afterwards. The first tap just raises a question, and the game ends once that is answered
    // with yes.
    void Surrender() {
        ASSERT_TRUE(app_.Tap("Surrender"));
        ASSERT_TRUE(AnswerQuestion(app_, true));
        app_.RunFrames(3);
        ASSERT_TRUE(driver_.GameScreen().IsGameOverShown());
    }

    // The words used before the record's turn k.
    static std::vector<std::u16string> UsedBefore(const GameRecord& record, std::size_t turn) {
        // The start words count as used from the beginning. A skipped turn adds no word, so the
        // result can hold fewer words than the turn number suggests.
        std::vector<std::u16string> used = record.startWords;
        for (std::size_t k = 0; k < turn; ++k)
            if (!record.moves[k].IsSkip()) used.push_back(record.moves[k].word);
        return used;
    }

    Platform::HeadlessApp app_{Platform::FakeClock{}, 19, SmallHeadless()};
    GameDriver driver_{app_};
};

TEST_F(Review, OfAnOfflineGameFindsEachBestMoveStepsAndCopiesEveryTurn) {
    StartGame(app_, GameMode::AgainstComputer, Difficulty::Schoolboy);
    Lettrix::gameType = GameType::WithBonuses;
    for (int move = 0; move < 3; ++move) {
        ASSERT_TRUE(driver_.WaitForOwnMove());
        driver_.PlayMove(*Lettrix::GetTurn());
        ASSERT_FALSE(HasFatalFailure());
    }
    // The third reply has to land before the surrender: three own moves and three replies make the
    // six recorded moves expected below.
    ASSERT_TRUE(driver_.WaitForOwnMove());
    Surrender();
    ASSERT_FALSE(HasFatalFailure());

    const GameRecord& record = driver_.GameScreen().Record();
    ASSERT_EQ(record.moves.size(), 6u);
    for (std::size_t k = 0; k < record.moves.size(); ++k) EXPECT_EQ(record.moves[k].isLeft, k % 2 == 0);
    // An index equal to the number of moves is allowed and gives the board after the last one.
    EXPECT_EQ(BoardBefore(record, record.moves.size()), *Lettrix::field) << "the record replays to the board";
    const std::vector<GameRecord> kept = LettrixGame::LoadGameRecords(*app_.GetWorld().GetServices().dataFolder);
    ASSERT_EQ(kept.size(), 1u)
        << app_.GetWorld().GetServices().dataFolder->Read(LettrixGame::gameRecordsFile).value_or("(none)");
    EXPECT_EQ(kept[0], record);

    // The best moves come from the computer's list here, so the brute force stays quick.
    const auto list = LettrixGame::ShippedWordList(LettrixGame::botWordListFile);
    ASSERT_TRUE(list);
    // Set before the window opens, so that the review and the brute force search the same words.
    View().wordList = list;
    ASSERT_TRUE(app_.Tap("OpenReview"));
    app_.RunFrames(2);
    ASSERT_TRUE(app_.Find("GameReview")->ActiveInHierarchy());
    const LettrixGame::GameReview& review = View().Review();
    ASSERT_EQ(review.turns.size(), 6u);
    const std::vector<std::u16string> words = LettrixGame::Testing::ListWords(*list);
    int32_t leftBest = 0, rightBest = 0;
    for (std::size_t k = 0; k < review.turns.size(); ++k) {
        const LettrixGame::ReviewTurn& turn = review.turns[k];
        const LettrixGame::Grid<char16_t> board = BoardBefore(record, k);
        const LettrixGame::Grid<int32_t> bonuses = BonusesBefore(record, k);
        // Only what held at turn k goes in: the board and bonuses before the move and the words
        // used so far, so a word played earlier cannot be the expected best.
        const std::optional<int32_t> expected =
            LettrixGame::Testing::BruteForceBestScore(words, board, &bonuses, UsedBefore(record, k));
        ASSERT_TRUE(expected && turn.best) << "turn " << k;
        EXPECT_EQ(turn.best->score, *expected) << "turn " << k;
        EXPECT_EQ(turn.score, LettrixGame::WordScore(static_cast<int32_t>(turn.move.word.size()),
                                                     bonuses(turn.move.x, turn.move.y)));
        EXPECT_EQ(turn.move.points, turn.score) << "the review scores each turn as the game did";
        // A tie with the best score counts as a best move, whichever word was played.
        EXPECT_EQ(turn.isBest, turn.score >= *expected);
        EXPECT_EQ(turn.bestPath.size(), turn.best->turn.wrd.size());
        EXPECT_EQ(turn.path.size(), turn.move.word.size());
        (turn.move.isLeft ? leftBest : rightBest) += turn.isBest ? 1 : 0;
    }
    EXPECT_EQ(review.leftBest, leftBest);
    EXPECT_EQ(review.rightBest, rightBest);
    EXPECT_EQ(review.leftTurns, 3);

    // Stepping: each turn shows the board after its move, with the best move's letter where that
    // cell is still empty; the ends hold.
    const auto expectTurnShown = [&](std::size_t k) {
        ASSERT_EQ(View().ShownTurn(), k);
        // k + 1, because the board is wanted with move k already on it.
        const LettrixGame::Grid<char16_t> after = BoardBefore(record, k + 1);
        const LettrixGame::ReviewTurn& turn = review.turns[k];
        for (int32_t x = 0; x < 5; ++x) {
            for (int32_t y = 0; y < 5; ++y) {
                // If the best move used the cell that was actually played, that cell is no longer
                // empty and the played letter stays. Reading turn.best unchecked relies on the
                // assert in the loop above.
                const bool isBestCell = turn.best->turn.i == x && turn.best->turn.j == y && after(x, y) == u' ';
                EXPECT_EQ(View().LetterAt(x, y), isBestCell ? turn.best->turn.c : after(x, y)) << x << "," << y;
            }
        }
        EXPECT_EQ(View().MarkAt(turn.move.x, turn.move.y), ReviewView::Mark::PlayedLetter);
        EXPECT_EQ(driver_.Label("ReviewTurn"), LettrixGame::TurnLine(review, k));
    };
    expectTurnShown(0);
    ASSERT_TRUE(app_.Tap("ReviewPrevious"));
    expectTurnShown(0);
    for (std::size_t k = 1; k < 6; ++k) {
        ASSERT_TRUE(app_.Tap("ReviewNext"));
        app_.RunFrames(1);
        expectTurnShown(k);
    }
    ASSERT_TRUE(app_.Tap("ReviewNext"));
    expectTurnShown(5);
    ASSERT_TRUE(app_.Tap("ReviewPrevious"));
    ASSERT_TRUE(app_.Tap("ReviewPrevious"));
    expectTurnShown(3);

    ASSERT_TRUE(app_.Tap("ReviewCopy"));
    const std::u16string copied = app_.App().GetClipboard().Text();
    EXPECT_EQ(copied, LettrixGame::ReviewText(review));
    for (std::size_t k = 0; k < review.turns.size(); ++k) {
        EXPECT_NE(copied.find(LettrixGame::TurnLine(review, k)), std::u16string::npos) << "turn " << k;
        EXPECT_NE(copied.find(LettrixGame::BestLine(review.turns[k])), std::u16string::npos) << "turn " << k;
    }
    EXPECT_NE(copied.find(LettrixGame::MatchedLine(review)), std::u16string::npos);
    ASSERT_TRUE(app_.Tap("ReviewClose"));
    EXPECT_FALSE(app_.Find("GameReview")->ActiveInHierarchy());
}

TEST_F(Review, OfAnOnlineGameIsBuiltFromTheEchoes) {
    StartOnlineBoard(app_, std::pair{Cell{4, 3}, LettrixGame::BonusKind::PlusThree});
    LettrixGame::Game& game = driver_.GameScreen();
    // Set by hand before each echo to the side that moves once the echoed turn is done: the local
    // player after the opponent's turn, the opponent after the local one.
    Lettrix::isPlayerTurn = true;
    game.OpponentTurn(Turn{u'м', 2, 3, u"ом"});  // the opponent's echo
    app_.RunFor(std::chrono::seconds(3));
    Lettrix::isPlayerTurn = false;
    game.AcceptTurn(Turn{u'в', 4, 3, u"во"});  // the echo of the local player's move
    app_.RunFrames(2);
    Lettrix::gameOverStatus = GameOverStatus::Lost;
    app_.RunFrames(3);
    ASSERT_TRUE(game.IsGameOverShown());

    const GameRecord& record = game.Record();
    ASSERT_EQ(record.moves.size(), 2u);
    // Both moves are expected with this same grid: the first letter goes to (2, 3), so the +3 at
    // (4, 3) stays, and it is still listed for the move that lands on it. The points follow from
    // it: 2 letters on a plain cell give 2, 2 letters plus 3 give 5.
    LettrixGame::Grid<int32_t> bonuses(5, 5, LettrixGame::BonusKind::None);
    bonuses(4, 3) = LettrixGame::BonusKind::PlusThree;
    EXPECT_EQ(record.moves[0], (LettrixGame::RecordedMove{false, u'м', 2, 3, u"ом", 2, bonuses}));
    EXPECT_EQ(record.moves[1], (LettrixGame::RecordedMove{true, u'в', 4, 3, u"во", 5, bonuses}));
    EXPECT_EQ(record.startWords, std::vector<std::u16string>{u"слово"});
    View().wordList = TinyWordList();
    ASSERT_TRUE(app_.Tap("OpenReview"));
    const LettrixGame::GameReview& review = View().Review();
    ASSERT_EQ(review.turns.size(), 2u);
    // "во" with its "в" on the +3 cell above the last "о" was the best first move: 2 + 3.
    ASSERT_TRUE(review.turns[0].best);
    EXPECT_EQ(review.turns[0].best->turn, (Turn{u'в', 4, 3, u"во"}));
    EXPECT_EQ(review.turns[0].best->score, 5);
    // The opponent's "ом" scored 2 where 5 was possible.
    EXPECT_FALSE(review.turns[0].isBest);
    // Columns are lettered and rows numbered from one: x = 4 is the fifth letter, "д", and y = 3
    // is row 4.
    EXPECT_EQ(driver_.Label("ReviewBest"), u"Лучший ход: «во» (в на д4) — 5 очков");
    EXPECT_TRUE(review.turns[1].isBest);
    EXPECT_EQ(review.leftBest, 1);
    EXPECT_EQ(review.rightBest, 0);
}

}  // namespace
}  // namespace GameTests
