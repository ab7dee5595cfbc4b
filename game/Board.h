// The board's pictures: the cell (`Square`), the bonus badge (`Bonus`), the keyboard key
// (`LetterSquare`) and the board builder (`FieldScript`). They draw the shared grids and report
// presses; the rules of play live in `Game`.
#pragma once
#include "engine/Grid.h"

#include "platform/Component.h"
#include "platform/GameObject.h"

#include <vector>

namespace LettrixGame {

// One board cell. Children by index: 0 normal letters, 1 selected letters, 2 placed letters
// (plus a last picture for the still empty chosen cell), 3 the marker, 4..7 the arrows.
class Square : public Platform::Component {
public:
    Platform::GameObject* sounds = nullptr;       // sound sources, one played when the cell is selected
    Platform::GameObject* activeImage = nullptr;  // the picture shown now
    Platform::GameObject* color = nullptr;        // the layer in use
    int32_t x = 0, y = 0;

    void Awake() override;
    // Redraws the cell from the shared grids.
    void Check();
};

// A bonus badge on a board cell; it vanishes when a letter is placed on its cell.
class Bonus : public Platform::Component {
public:
    int32_t x = 0, y = 0;

    void Awake() override;
    void Start() override;
    void Update() override;

private:
    void ReadPosition();
    // While a letter of the move being made covers the cell, the badge sits small on the
    // tile's corner, so the player still sees what the cell gives.
    void FollowTile();
    double startSeconds_ = 0;
    bool isWatching_ = true;
    bool isOnCorner_ = false;
};

// A key of the letter keyboard; a release on it sends its letter to "Game".
class LetterSquare : public Platform::Component {
public:
    Platform::GameObject* letterBoard = nullptr;
    Platform::GameObject* gameScript = nullptr;
    char16_t c = u' ';
    bool isPressed = false;
    Platform::Vector2 scale{1, 1};

    void Awake() override;
    void Update() override;

private:
    Platform::Task CloseLetterBoard();
};

class FieldScript : public Platform::Component {
public:
    int32_t fieldSize = 5;
    Platform::Template squarePref;
    Platform::Template letterPref;            // 32 children, child k showing U+0430 + k
    Platform::GameObject* letters = nullptr;  // the keys' container; its parent is the letter board
    std::vector<Platform::Template> bonusPrefs;
    Grid<Platform::GameObject*> squares;
    // A continued offline game brings its bonuses in the grid, as an online one does.
    bool usesGivenBonuses = false;

    void Awake() override;
    // Creates the cells, bonus badges and keys; once per game, after the grids are set up.
    void Init();
    void CheckSquare(int32_t i, int32_t j);
};

// The empty places of the board: each shows only while its cell shows nothing of its own, so
// a tile or a marker is never drawn over a place that is drawn for nothing.
class BoardSlots : public Platform::Component {
public:
    Grid<Platform::GameObject*> slots;
    void Update() override;
};

// How many clips named prefix + 0, prefix + 1, ... an object's animator holds.
int CountClips(const Platform::GameObject& object, const std::string& prefix);

}  // namespace LettrixGame
