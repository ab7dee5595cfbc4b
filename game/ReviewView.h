// The review window's content: one game's turns on a small board, stepped forwards and back, the
// played word and the best move of each position traced in two colours, and the text copy. Opened
// on the game just finished, or on the kept games (newest first), switched between.
#pragma once
#include "game/GameRecord.h"
#include "game/GameReview.h"

#include "platform/Component.h"
#include "platform/GameObject.h"
#include "platform/SpriteRenderer.h"
#include "platform/TextLabel.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace LettrixGame {

class ReviewView : public Platform::Component {
public:
    // Filled by the window's builder; the cells by column, then row from the bottom.
    Platform::TextLabel *header = nullptr, *matched = nullptr, *position = nullptr, *turnLine = nullptr,
                        *bestLine = nullptr;
    std::vector<Platform::SpriteRenderer*> cells, rings;  // a ring around a cell of the best word
    std::vector<Platform::TextLabel*> letters, bonuses;
    Platform::GameObject *olderGame = nullptr, *newerGame = nullptr;
    int32_t side = 5;
    // The list the best moves come from (the shipped word-check list when null).
    std::shared_ptr<const std::u16string> wordList;

    // Shows records[game] from its first turn; the window opens.
    void Open(std::vector<GameRecord> records, std::size_t game = 0);
    void Step(int delta);
    void SwitchGame(int delta);  // +1 an older game
    // The whole review to the clipboard; false when there is none.
    bool CopyText();

    const GameReview& Review() const { return review_; }
    std::size_t ShownTurn() const { return turn_; }
    std::size_t ShownGame() const { return game_; }
    std::size_t GameCount() const { return records_.size(); }
    // The letter shown on a cell (' ' for none) and its colour's meaning.
    char16_t LetterAt(int32_t x, int32_t y) const;
    enum class Mark { None, Played, PlayedLetter, Best, BestLetter, Both };  // Both: in both words
    Mark MarkAt(int32_t x, int32_t y) const;

private:
    void Build();
    void Show();

    std::vector<GameRecord> records_;
    std::size_t game_ = 0;
    GameReview review_;
    std::size_t turn_ = 0;
    std::vector<char16_t> shownLetters_;
    std::vector<Mark> shownMarks_;
};

}  // namespace LettrixGame
