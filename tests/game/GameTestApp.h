// The game screen in the headless app, driven through the pointer like a player: cells, keys
// and buttons are clicked where they are shown.
#pragma once
#include "content/screens/GameScreen.h"

#include "game/Board.h"
#include "game/Game.h"

#include "engine/Lettrix.h"

#include "engine/ContentFiles.h"

#include "platform/HeadlessApp.h"
#include "platform/SceneView.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace GameTests {

namespace BonusKind = LettrixGame::BonusKind;
namespace CellArrow = LettrixGame::CellArrow;
namespace CellColor = LettrixGame::CellColor;
namespace Difficulty = LettrixGame::Difficulty;
namespace GameMode = LettrixGame::GameMode;
namespace GameOverStatus = LettrixGame::GameOverStatus;
namespace GameType = LettrixGame::GameType;
namespace TurnTime = LettrixGame::TurnTime;

struct Cell {
    int32_t x = 0, y = 0;
};

inline Platform::AppOptions SmallHeadless(std::optional<std::filesystem::path> dataDir = std::nullopt) {
    Platform::AppOptions options;
    options.fontDir = LettrixGame::ContentPath("fonts");
    // A third of the default window: the same layout at a ninth of the drawing work.
    options.width = 180;
    options.height = 320;
    // Screenshots for the docs are taken at the full window size.
    if (std::getenv("LETTRIX_TEST_SCREENSHOTS") != nullptr) {
        options.width = 540;
        options.height = 960;
    }
    options.dataDir = std::move(dataDir);
    options.logsToFile = false;
    return options;
}

class GameDriver {
public:
    explicit GameDriver(Platform::HeadlessApp& app) : app_(app) {}

    LettrixGame::Game& GameScreen() { return *app_.Find("Game")->GetComponent<LettrixGame::Game>(); }
    LettrixGame::FieldScript& Field() { return *app_.Find("Field")->GetComponent<LettrixGame::FieldScript>(); }

    std::optional<Platform::Vector2> CentreOf(const Platform::GameObject& object) {
        const Platform::Rect rect =
            Platform::ScreenRectOf(app_.GetWorld(), object, app_.App().GetRenderer().OutputSize());
        if (rect.width <= 0 || rect.height <= 0) return std::nullopt;
        return Platform::Vector2{rect.x + rect.width / 2, rect.y + rect.height / 2};
    }

    bool ClickObject(const Platform::GameObject& object) {
        const auto centre = CentreOf(object);
        if (!centre) return false;
        app_.Click(*centre);
        return true;
    }

    bool ClickCell(Cell cell) { return ClickObject(*Field().squares(cell.x, cell.y)); }

    bool ClickKey(char16_t letter) {
        Platform::GameObject* keys = Field().letters;
        for (std::size_t k = 0; k < keys->ChildCount(); ++k) {
            auto* key = keys->Child(k)->GetComponent<LettrixGame::LetterSquare>();
            if (key != nullptr && key->c == letter) return ClickObject(*keys->Child(k));
        }
        return false;
    }

    std::u16string Label(std::string_view name) {
        Platform::GameObject* object = app_.Find(name);
        const auto* label = object != nullptr ? object->GetComponent<Platform::TextLabel>() : nullptr;
        return label != nullptr ? label->text : u"<missing>";
    }

    // The cells of `word` through (i, j) once `letter` stands there, in tracing order.
    static std::vector<Cell> PathOf(const LettrixGame::Turn& turn) {
        LettrixGame::Grid<char16_t> field = *LettrixGame::Lettrix::field;
        field(turn.i, turn.j) = turn.c;
        std::vector<Cell> path;
        std::vector<bool> used(static_cast<std::size_t>(field.Width() * field.Height()), false);
        const auto search = [&](auto&& self, std::size_t at, int32_t x, int32_t y) -> bool {
            if (!field.Contains(x, y) || field(x, y) != turn.wrd[at]) return false;
            const std::size_t index = static_cast<std::size_t>(x * field.Height() + y);
            if (used[index]) return false;
            used[index] = true;
            path.push_back({x, y});
            const bool passesNew = [&] {
                for (const Cell& c : path)
                    if (c.x == turn.i && c.y == turn.j) return true;
                return false;
            }();
            if (at + 1 == turn.wrd.size() ? passesNew
                                          : (self(self, at + 1, x - 1, y) || self(self, at + 1, x + 1, y) ||
                                             self(self, at + 1, x, y - 1) || self(self, at + 1, x, y + 1)))
                return true;
            used[index] = false;
            path.pop_back();
            return false;
        };
        for (int32_t x = 0; x < field.Width(); ++x)
            for (int32_t y = 0; y < field.Height(); ++y)
                if (search(search, 0, x, y)) return path;
        return {};
    }

    // Chooses the cell, picks the letter and traces the word, without pressing OK.
    void EnterMove(const LettrixGame::Turn& turn) {
        ASSERT_TRUE(ClickCell({turn.i, turn.j}));
        app_.RunFrames(8);  // the keyboard scales up
        ASSERT_TRUE(ClickKey(turn.c));
        app_.RunFrames(8);  // and down again
        const std::vector<Cell> path = PathOf(turn);
        ASSERT_FALSE(path.empty()) << "no path for the engine's own move";
        for (const Cell& cell : path) ASSERT_TRUE(ClickCell(cell));
    }

    void PressOk() { ASSERT_TRUE(app_.Tap("OK")); }

    // Enters the move, presses OK and waits out the OK button's lock.
    void PlayMove(const LettrixGame::Turn& turn) {
        EnterMove(turn);
        ASSERT_EQ(Label("Word"), turn.wrd);
        PressOk();
        app_.RunFor(std::chrono::milliseconds(3100));
    }

    // Waits until it is the local side's move again and no word is animated.
    bool WaitForOwnMove(int maxFrames = 300) {
        for (int frame = 0; frame < maxFrames; ++frame) {
            LettrixGame::Game& game = GameScreen();
            if (game.IsGameOverShown()) return false;
            if ((game.isPlayerTurn || LettrixGame::Lettrix::gameMode == GameMode::TwoOnOneDevice) &&
                !game.isVisualizing)
                return true;
            app_.RunFrames(1);
        }
        return false;
    }

private:
    Platform::HeadlessApp& app_;
};

// Answers the question the screen asks before a step that throws the game away ("Да" or
// "Нет"); false when no question is shown.
inline bool AnswerQuestion(Platform::HeadlessApp& app, bool isYes) {
    app.RunFrames(1);
    Platform::GameObject* window = app.Find("ConfirmWindow");
    if (window == nullptr || !window->ActiveInHierarchy()) return false;
    const bool isTapped = app.Tap(isYes ? "ConfirmYes" : "ConfirmNo");
    app.RunFrames(1);
    return isTapped;
}

// Loads the game screen on a fresh record with the given mode and strength.
inline void StartGame(Platform::HeadlessApp& app, int32_t mode, int32_t difficulty) {
    LettrixGame::Lettrix::Reset();
    LettrixGame::Lettrix::gameMode = mode;
    LettrixScreens::RegisterGameScreen(app.GetWorld());
    app.LoadScene(LettrixScreens::gameScene);
    LettrixGame::Lettrix::difficulty = difficulty;
    app.RunFrames(1);
    app.RunFor(std::chrono::seconds(2));  // the cells fall into place
}

}  // namespace GameTests
