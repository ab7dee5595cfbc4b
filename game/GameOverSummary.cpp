// Points are shown with their sign, so a word on a minus bonus reads as what it cost.
#include "game/GameOverSummary.h"

#include "game/GameText.h"

#include "engine/Lettrix.h"

#include <algorithm>

namespace LettrixGame {
namespace {

// Turns the facts of a finished game into the label texts of the game-over window. Show drives it:
// ColumnOf splits the moves into a word column and a point column for each side, LongestWordText
// and ExperienceText build the lines below, and Set writes to a label only when it is assigned.
// SignedText gives both the move points and the experience change their sign.
std::u16string SignedText(int32_t value) {
    if (value > 0) return u"+" + NumberText(value);
    // Widened before the negation, because negating the smallest int32_t would overflow.
    if (value < 0) return u"−" + NumberText(-static_cast<int64_t>(value));
    return u"0";
}

void Set(Platform::TextLabel* label, std::u16string text) {
    if (label != nullptr) label->text = std::move(text);
}

}  // namespace

std::u16string LettersText(int32_t count) {
    return CountedText(count, u"буква", u"буквы", u"букв");
}

SummaryColumn ColumnOf(const std::vector<PlayedMove>& moves, bool isLeft) {
    SummaryColumn column;
    for (const PlayedMove& move : moves) {
        if (move.isLeft != isLeft || move.IsSkip()) continue;
        // One test feeds both columns, so a word and its points stay on the same row. A move
        // without points adds an empty row rather than shifting the points below it.
        if (!column.words.empty()) {
            column.words += u'\n';
            column.points += u'\n';
        }
        column.words += move.word;
        column.points += move.points ? SignedText(*move.points) : u"";
    }
    if (column.words.empty()) column.words = u"—";
    return column;
}

std::u16string LongestWordText(const std::vector<PlayedMove>& moves) {
    const PlayedMove* longest = nullptr;
    for (const PlayedMove& move : moves)
        if (!move.IsSkip() && (longest == nullptr || move.word.size() > longest->word.size())) longest = &move;
    if (longest == nullptr) return {};
    return u"Самое длинное слово: «" + longest->word + u"», " + LettersText(static_cast<int32_t>(longest->word.size()));
}

std::u16string ExperienceText(int32_t gameMode, int32_t before, int32_t after) {
    if (gameMode == GameMode::TwoOnOneDevice) return u"Игра вдвоём: опыт не меняется";
    // Going from 100 to 90 reads "Опыт: −10, всего 90".
    return u"Опыт: " + SignedText(after - before) + u", всего " + NumberText(after);
}

void GameOverSummary::Show(const GameOverFacts& facts) {
    Set(reason, facts.reason);
    Set(scores, NumberText(facts.leftScore) + u" : " + NumberText(facts.rightScore));
    Set(leftName, facts.leftName);
    Set(rightName, facts.rightName);
    const SummaryColumn left = ColumnOf(facts.moves, true), right = ColumnOf(facts.moves, false);
    Set(leftWords, left.words);
    Set(leftPoints, left.points);
    Set(rightWords, right.words);
    Set(rightPoints, right.points);
    // A long game's columns get a smaller font, so they stay inside the window.
    const int lines = 1 + std::max(CountLineFeeds(left.words), CountLineFeeds(right.words));
    // Both sides share the size that the longer column needs. With columnLines 12 and size 0.25,
    // 24 lines give 0.25 * 12 / 24 = 0.125, while 8 lines stay at 0.25 because the factor is
    // capped at 1.
    const float size = columnFontSize * std::min(1.0f, static_cast<float>(columnLines) / static_cast<float>(lines));
    for (Platform::TextLabel* column : {leftWords, leftPoints, rightWords, rightPoints})
        if (column != nullptr) column->fontSize = size;
    Set(longest, LongestWordText(facts.moves));
    Set(experience, ExperienceText(facts.gameMode, facts.experienceBefore, facts.experienceAfter) + u"    Серия " +
                        NumberText(facts.wins) + u" : " + NumberText(facts.defeats));
}

}  // namespace LettrixGame
