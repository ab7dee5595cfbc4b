// Playing from the keyboard: typed characters in either layout become board letters, a typed
// word finds its path through the new letter, and a whole move goes by keys alone — the cursor
// moved with the arrows, the letter typed, the word typed, Enter — and Backspace takes it back.
#include "TinyBoard.h"

#include "game/KeyboardPlay.h"

#include <gtest/gtest.h>

namespace GameTests {
namespace {

using LettrixGame::BoardCell;
using LettrixGame::Lettrix;
using Platform::Key;

TEST(KeyboardPlay, TypedCharactersBecomeBoardLettersInEitherLayout) {
    const std::vector<std::pair<char16_t, std::optional<char16_t>>> cases = {
        {u'к', u'к'},         {u'К', u'к'},         {u'я', u'я'},         {u'ё', u'е'},
        {u'Ё', u'е'},  // the Russian layout
        {u'q', u'й'},         {u'Q', u'й'},         {u'p', u'з'},         {u'[', u'х'},
        {u']', u'ъ'},  // the upper row's places
        {u'f', u'а'},         {u';', u'ж'},         {u'\'', u'э'},        {u'z', u'я'},
        {u'm', u'ь'},         {u',', u'б'},         {u'.', u'ю'},         {u'`', u'е'},
        {u'{', u'х'},         {u'>', u'ю'},  // shifted punctuation keys
        {u'1', std::nullopt}, {u' ', std::nullopt}, {u'ß', std::nullopt}, {u'і', std::nullopt},
    };
    for (const auto& [typed, letter] : cases) EXPECT_EQ(LettrixGame::BoardLetterOf(typed), letter) << int(typed);
}

TEST(KeyboardPlay, ATypedWordTakesAPathThroughTheNewLetterWhenThereIsOne) {
    // Rows from the top:  . к .
    //                     к о т
    //                     . т .
    LettrixGame::Grid<char16_t> field(3, 3, u' ');
    field(1, 2) = u'к';
    field(0, 1) = u'к';
    field(1, 1) = u'о';
    field(2, 1) = u'т';
    field(1, 0) = u'т';
    using Path = std::vector<BoardCell>;
    // Two "кот"s; the one through the wanted cell wins, else the first found.
    EXPECT_EQ(LettrixGame::FindWordPath(field, u"кот", BoardCell{1, 2}), (Path{{1, 2}, {1, 1}, {2, 1}}));
    EXPECT_EQ(LettrixGame::FindWordPath(field, u"кот", BoardCell{1, 0}), (Path{{0, 1}, {1, 1}, {1, 0}}));
    EXPECT_EQ(LettrixGame::FindWordPath(field, u"кот", std::nullopt), (Path{{0, 1}, {1, 1}, {2, 1}}));
    // A prefix that cannot reach the wanted cell yet still shows its path.
    EXPECT_EQ(LettrixGame::FindWordPath(field, u"ко", BoardCell{2, 1}), (Path{{0, 1}, {1, 1}}));
    EXPECT_EQ(LettrixGame::FindWordPath(field, u"око", std::nullopt), std::nullopt);  // no cell twice
    EXPECT_EQ(LettrixGame::FindWordPath(field, u"кт", std::nullopt), std::nullopt);   // not neighbours
    EXPECT_EQ(LettrixGame::StepCursor({0, 2}, -1, 1, 3), (BoardCell{0, 2}));          // the edge holds
}

class Keys : public ::testing::Test {
protected:
    void SetUp() override { StartTinyGame(app_, GameMode::TwoOnOneDevice); }
    void Press(Key key) {
        app_.PressKey(key);
        app_.RunFrames(1);
    }
    void Type(std::u16string_view text) {
        app_.Type(text);
        app_.RunFrames(1);
    }
    LettrixGame::Game& Game() { return driver_.GameScreen(); }

    Platform::HeadlessApp app_{Platform::FakeClock{}, 7, SmallHeadless()};
    GameDriver driver_{app_};
};

TEST_F(Keys, AMoveByArrowsLettersAndEnterThenOneTakenBackWithBackspace) {
    // A letter before any cell is chosen shows the cursor and asks for a cell.
    Type(u"м");
    EXPECT_EQ(Messages(app_).LastText(), u"Выберите стрелками свободную клетку");
    ASSERT_TRUE(Game().IsCursorShown());
    EXPECT_EQ(Game().CursorCell(), (BoardCell{2, 1}));  // the free cell nearest the middle
    EXPECT_TRUE(app_.Find("Field/Cursor")->ActiveInHierarchy());
    Press(Key::Up);
    Press(Key::Up);
    EXPECT_EQ(Game().CursorCell(), (BoardCell{2, 3}));
    // "v" is where "м" is on a Russian keyboard; the letter needs no on-screen keyboard.
    Type(u"v");
    EXPECT_EQ((*Lettrix::field)(2, 3), u'м');
    EXPECT_EQ((*Lettrix::colors)(2, 3), CellColor::NewLetter);
    EXPECT_FALSE(app_.Find("LetterBoard")->ActiveInHierarchy());
    // The word is typed; "о" alone lies in two places, "ом" only through the new letter.
    Type(u"о");
    EXPECT_EQ(driver_.Label("Word"), u"о");
    Type(u"ы");
    EXPECT_EQ(Messages(app_).LastText(), u"Из букв на поле не сложить «оы»");
    EXPECT_EQ(driver_.Label("Word"), u"о");
    Type(u"м");
    EXPECT_EQ(driver_.Label("Word"), u"ом");
    EXPECT_EQ((*Lettrix::colors)(2, 2), CellColor::InWord);
    EXPECT_EQ((*Lettrix::colors)(2, 3), CellColor::InWord);
    EXPECT_EQ((*Lettrix::arrows)(2, 3), CellArrow::FromBelow);
    EXPECT_EQ(driver_.Label("WordPoints/Points"), u"+2");
    Press(Key::Enter);
    EXPECT_EQ(driver_.Label("PlayerWords"), u"ом\n");
    EXPECT_FALSE(Game().isPlayerTurn);
    app_.RunFor(std::chrono::milliseconds(3100));  // the OK button's lock

    // The right side: a cell chosen with the pointer takes the typed letter too.
    ASSERT_TRUE(driver_.ClickCell({3, 3}));
    app_.RunFrames(8);
    ASSERT_TRUE(app_.Find("LetterBoard")->ActiveInHierarchy());
    Type(u"О");
    EXPECT_EQ((*Lettrix::field)(3, 3), u'о');
    app_.RunFrames(8);
    EXPECT_FALSE(app_.Find("LetterBoard")->ActiveInHierarchy());
    Type(u"во");
    EXPECT_EQ(driver_.Label("Word"), u"во");
    Press(Key::Backspace);
    EXPECT_EQ((*Lettrix::field)(3, 3), u' ');
    EXPECT_EQ(driver_.Label("Word"), u"");
    EXPECT_EQ((*Lettrix::colors)(3, 2), CellColor::None);
    EXPECT_EQ(Lettrix::lastWord, 1);
    EXPECT_FALSE(Game().isPlayerTurn);  // still the right side's move
}

TEST_F(Keys, GoNowhereWhileAWindowIsOverTheBoard) {
    ASSERT_TRUE(app_.Tap("Surrender"));
    app_.RunFrames(2);
    Press(Key::Up);
    Type(u"м");
    EXPECT_FALSE(Game().IsCursorShown());
    ASSERT_TRUE(AnswerQuestion(app_, false));
    Press(Key::Up);
    EXPECT_TRUE(Game().IsCursorShown());
}

}  // namespace
}  // namespace GameTests
