// Keyboard play on the board. The arrows move a cursor cell; a letter typed while no letter is
// placed goes into the cell chosen with the pointer, else into the cursor's free cell; once the
// letter stands, typed letters spell the word and the board traces it; Enter is OK and
// Backspace is "Отмена". Escape stays the Back key of the client controller.
#include "game/Board.h"
#include "game/ConfirmWindow.h"
#include "game/Controls.h"
#include "game/Game.h"

#include "engine/Letters.h"
#include "engine/Lettrix.h"

#include "platform/World.h"

#include <cstdlib>

namespace LettrixGame {
namespace {

using Platform::GameObject;
using Platform::Key;

int32_t ArrowInto(BoardCell from, BoardCell to) {
    if (from.y < to.y) return CellArrow::FromBelow;
    if (from.x < to.x) return CellArrow::FromLeft;
    if (from.y > to.y) return CellArrow::FromAbove;
    return CellArrow::FromRight;
}

bool IsShowing(const Platform::World& world, std::string_view name) {
    const GameObject* object = world.Find(name);
    return object != nullptr && object->ActiveInHierarchy();
}

}  // namespace

void Game::HandleKeys() {
    Platform::Input& input = GetWorld().GetInput();
    const int32_t dx = (input.IsKeyPressed(Key::Right) ? 1 : 0) - (input.IsKeyPressed(Key::Left) ? 1 : 0);
    const int32_t dy = (input.IsKeyPressed(Key::Up) ? 1 : 0) - (input.IsKeyPressed(Key::Down) ? 1 : 0);
    const bool hasArrow = input.IsKeyPressed(Key::Right) || input.IsKeyPressed(Key::Left) ||
                          input.IsKeyPressed(Key::Up) || input.IsKeyPressed(Key::Down);
    const bool isCancel = input.IsKeyPressed(Key::Backspace), isOk = input.IsKeyPressed(Key::Enter);
    if (!hasArrow && !isCancel && !isOk && input.TypedText().empty()) return;
    // A focused text field or a window over the board takes the keys instead.
    if (input.WantsTextInput() || IsBoardCovered()) return;
    if (hasArrow) MoveCursor(dx, dy);
    for (const char16_t typed : input.TypedText())
        if (const std::optional<char16_t> letter = BoardLetterOf(typed)) TypeLetter(*letter);
    if (isCancel) CancelFromKeys();
    if (isOk)
        if (GameObject* object = GetWorld().Find("ButtonsScript"))
            if (auto* buttons = object->GetComponent<Buttons>(); buttons != nullptr && buttons->isAct)
                buttons->OkButton();
}

bool Game::IsBoardCovered() const {
    const Platform::World& world = GetWorld();
    if (confirmWindow != nullptr && confirmWindow->IsOpen()) return true;
    for (const char* window : {"IngameMenu", "Help", "SettingsPanel", "WordsList/Body", "BlockRect", "LoadingScreen"})
        if (IsShowing(world, window)) return true;
    return false;
}

// The first arrow shows the cursor on the free cell nearest the middle; later ones move it.
void Game::ShowCursor() {
    if (isCursorShown_) return;
    isCursorShown_ = true;
    const int32_t middle = fieldSize / 2;
    int32_t best = INT32_MAX;
    cursor_ = {middle, middle};
    for (int32_t x = 0; x < fieldSize; ++x) {
        for (int32_t y = 0; y < fieldSize; ++y) {
            const int32_t distance = std::abs(x - middle) + std::abs(y - middle);
            if (CheckForLetters(x, y) == 1 && distance < best) {
                best = distance;
                cursor_ = {x, y};
            }
        }
    }
}

void Game::MoveCursor(int32_t dx, int32_t dy) {
    if (isCursorShown_) cursor_ = StepCursor(cursor_, dx, dy, fieldSize);
    else ShowCursor();
    if (cursor != nullptr)
        cursor->transform.localPosition = {static_cast<float>(cursor_.x), static_cast<float>(cursor_.y),
                                           cursor->transform.localPosition.z};
}

void Game::TypeLetter(char16_t letter) {
    Grid<char16_t>& field = *Lettrix::field;
    Grid<int32_t>& colors = *Lettrix::colors;
    const bool hasChosenCell = playerSqr.x >= 0;
    if (hasChosenCell && field(playerSqr.x, playerSqr.y) != emptyCell) {
        TraceTyped(letter);
        return;
    }
    if (!(hasChosenCell && colors(playerSqr.x, playerSqr.y) == CellColor::NewLetter)) {
        // No cell waits for its letter: the cursor's cell takes it, if a letter may go there.
        const bool wasShown = isCursorShown_;
        MoveCursor(0, 0);
        if (!wasShown || colors(cursor_.x, cursor_.y) != CellColor::MayPlace) {
            ShowMessage(u"Выберите стрелками свободную клетку");
            PlaySound("IncorrectWord");
            return;
        }
        ChooseCell({cursor_.x, cursor_.y}, false);
    }
    SetChar(letter);
    if (letterBoard != nullptr && letterBoard->ActiveSelf() && fieldScript != nullptr &&
        fieldScript->letters != nullptr)
        if (GameObject* key = fieldScript->letters->Child(0)) key->SendMessage("ScaleDown");
}

// The typed word so far, one letter longer, on the board: the path through the new letter
// when there is one. Two paths that spell the same word through it score alike.
void Game::TraceTyped(char16_t letter) {
    const std::u16string typed = (word != nullptr ? word->text : u"") + letter;
    const std::optional<std::vector<BoardCell>> path =
        FindWordPath(*Lettrix::field, typed, BoardCell{playerSqr.x, playerSqr.y});
    if (!path) {
        ShowMessage(u"Из букв на поле не сложить «" + typed + u"»");
        PlaySound("IncorrectWord");
        return;
    }
    Grid<int32_t>& colors = *Lettrix::colors;
    Grid<int32_t>& arrows = *Lettrix::arrows;
    for (int32_t x = 0; x < fieldSize; ++x) {
        for (int32_t y = 0; y < fieldSize; ++y) {
            if (colors(x, y) != CellColor::InWord) continue;
            colors(x, y) = CellColor::None;
            arrows(x, y) = CellArrow::None;
            Redraw(x, y);
        }
    }
    colors(playerSqr.x, playerSqr.y) = CellColor::NewLetter;
    arrows(playerSqr.x, playerSqr.y) = CellArrow::None;
    Redraw(playerSqr.x, playerSqr.y);
    for (std::size_t k = 0; k < path->size(); ++k) {
        const BoardCell cell = (*path)[k];
        colors(cell.x, cell.y) = CellColor::InWord;
        if (k > 0) arrows(cell.x, cell.y) = ArrowInto((*path)[k - 1], cell);
        Redraw(cell.x, cell.y);
    }
    if (word != nullptr) word->text = typed;
    lastSqr = {path->back().x, path->back().y};
}

void Game::CancelFromKeys() {
    if (letterBoard != nullptr && letterBoard->ActiveSelf()) letterBoard->SetActive(false);
    CancelTurn();
}

}  // namespace LettrixGame
