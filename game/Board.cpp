// The board's pictures and keys, drawn from the shared grids of the Lettrix record.
#include "game/Board.h"

#include "engine/Letters.h"
#include "engine/Lettrix.h"

#include "platform/Animation.h"
#include "platform/Audio.h"
#include "platform/Log.h"
#include "platform/World.h"

#include <cmath>
#include <string>

namespace LettrixGame {
namespace {

using Platform::GameObject;

// Builds the board's cells, bonus badges and letter keys, and keeps their pictures in step with
// the shared grids of Lettrix. FieldScript::Init creates the objects once the grids exist; after
// that a cell redraws when a Check message reaches it, while badges and slots read the grids in
// their own Update. Input flows the other way, as a key released under the pointer sends its
// letter to the object named Game. The grids are only read here, except that Init stores the bonus
// kinds it draws at random.
bool IsLetter(char16_t ch) {
    return ch >= u'а' && ch <= u'я';
}

// Swaps the caller's recorded picture for another, either of which may be null. Only the recorded
// picture is hidden, so one switched on by other means would stay visible.
void ShowOnly(GameObject*& shown, GameObject* picture) {
    if (shown == picture) return;
    if (shown != nullptr) shown->SetActive(false);
    shown = picture;
    if (shown != nullptr) shown->SetActive(true);
}

// The child count is passed as the upper bound, so this relies on Range leaving that bound out. An
// empty holder has nothing to draw from and returns first.
void PlayRandomChild(GameObject& holder, Platform::World& world) {
    if (holder.ChildCount() == 0) return;
    GameObject* chosen =
        holder.Child(static_cast<std::size_t>(world.GetRandom().Range(0, static_cast<int>(holder.ChildCount()))));
    if (auto* source = chosen->GetComponent<Platform::AudioSource>()) source->Play();
}

}  // namespace

// Tries the numbers upward from 0 and stops at the first missing name, so clips must be numbered
// without gaps: with Fall0, Fall1 and Fall3 the count is 2. An object without an animator gives 0.
int CountClips(const GameObject& object, const std::string& prefix) {
    const auto* animator = object.GetComponent<Platform::Animator>();
    int n = 0;
    while (animator != nullptr && animator->HasClip(prefix + std::to_string(n))) ++n;
    return n;
}

void Square::Awake() {
    RegisterOperation("Check", [this](const std::any&) { Check(); });
    // Cutting off the fraction is exact here because Init places cells at whole coordinates.
    x = static_cast<int32_t>(Owner().transform.localPosition.x);
    y = static_cast<int32_t>(Owner().transform.localPosition.y);
}

// The cell's colour picks the layer and its letter picks the picture within it. A combination that
// no branch names, such as InWord without a letter, leaves the last picture standing. The arrow is
// set separately, whatever the colour.
void Square::Check() {
    if (!Lettrix::colors || !Lettrix::field || !Lettrix::arrows) return;
    const int32_t col = (*Lettrix::colors)(x, y);
    const char16_t ch = (*Lettrix::field)(x, y);
    GameObject& cell = Owner();
    // The letter's distance from а is the child index, so в shows child 2. Call it only after
    // IsLetter has accepted ch, as other characters give no valid index.
    const auto letterPicture = [&](std::size_t layer) -> GameObject* {
        GameObject* pictures = cell.Child(layer);
        return pictures == nullptr ? nullptr : pictures->Child(static_cast<std::size_t>(ch - u'а'));
    };
    if (col == CellColor::MayPlace) {
        ShowOnly(activeImage, cell.Child(3));
        color = cell.Child(3);
    } else if (col == CellColor::None && IsLetter(ch)) {
        ShowOnly(activeImage, letterPicture(0));
        color = cell.Child(0);
    } else if (col == CellColor::InWord && IsLetter(ch)) {
        ShowOnly(activeImage, letterPicture(1));
        // color still holds the layer of the previous check, so the sound plays on entering the
        // selected state and not on each redraw. It must be updated after this test.
        if (color != cell.Child(1) && sounds != nullptr && GetWorldOrNull() != nullptr)
            PlayRandomChild(*sounds, GetWorld());
        color = cell.Child(1);
    } else if (col == CellColor::NewLetter) {
        GameObject* placed = cell.Child(2);
        ShowOnly(activeImage, IsLetter(ch) ? letterPicture(2) : placed->Child(placed->ChildCount() - 1));
        color = placed;
    } else if (col == CellColor::None) {
        // Letters with this colour were handled by the second branch, so the cell is empty and
        // shows nothing.
        ShowOnly(activeImage, nullptr);
        color = nullptr;
    }
    const int32_t arrow = (*Lettrix::arrows)(x, y);
    // An arrow value outside 0 to count - 1 matches no child and hides all the arrows.
    for (int k = 0; k < CellArrow::count; ++k)
        if (GameObject* picture = cell.Child(4 + static_cast<std::size_t>(k))) picture->SetActive(k == arrow);
}

void Bonus::Awake() {
    ReadPosition();
}

void Bonus::Start() {
    // Update counts its five seconds of settling from this moment.
    startSeconds_ = GetWorld().Time().gameSeconds;
    const int clips = CountClips(Owner(), "NewBonus");
    if (auto* animator = Owner().GetComponent<Platform::Animator>(); animator != nullptr && clips > 1)
        animator->Play("NewBonus" + std::to_string(GetWorld().GetRandom().Range(0, clips - 1)));
}

// Rounds to the nearest cell, since a badge read while moving may stand slightly off: 1.97 gives
// 2, where a plain cast would give 1.
void Bonus::ReadPosition() {
    x = static_cast<int32_t>(std::lround(Owner().transform.localPosition.x));
    y = static_cast<int32_t>(std::lround(Owner().transform.localPosition.y));
}

// Follows the cell while the grid holds a bonus there. Once the kind turns to None, it lets a
// running clip finish, plays Vanish a single time and stops watching for good.
void Bonus::Update() {
    if (!isWatching_) return;
    // The falling cells settle during the first seconds; the badge follows its place until then.
    if (GetWorld().Time().gameSeconds - startSeconds_ < 5 && !isOnCorner_) ReadPosition();
    if (!Lettrix::bonuses || !Lettrix::bonuses->Contains(x, y)) return;
    auto* animator = Owner().GetComponent<Platform::Animator>();
    if ((*Lettrix::bonuses)(x, y) != BonusKind::None) {
        // FollowTile sets position and scale itself, so it waits until no clip is playing.
        if (animator == nullptr || !animator->IsPlaying()) FollowTile();
        return;
    }
    if (animator != nullptr && animator->IsPlaying()) return;
    if (animator != nullptr) animator->Play("Vanish");
    // Brings a badge that sat on the tile's corner back to the middle of the cell at full size.
    Owner().transform.localPosition = {static_cast<float>(x), static_cast<float>(y), -1.2f};
    Owner().transform.localScale = {1, 1};
    if (auto* sound = Owner().GetComponent<Platform::AudioSource>()) sound->Play();
    isWatching_ = false;
}

void Bonus::FollowTile() {
    if (!Lettrix::field || !Lettrix::colors) return;
    // A cell chosen for the new letter counts as covered even before a letter is in it.
    const bool isCovered = (*Lettrix::field)(x, y) != emptyCell || (*Lettrix::colors)(x, y) == CellColor::NewLetter;
    // The place is rewritten only on a change. A covered badge at (2, 3) moves to (2.33, 3.33),
    // and the flag also keeps Update from reading its cell from that shifted position.
    if (isCovered == isOnCorner_) return;
    isOnCorner_ = isCovered;
    Platform::Transform& place = Owner().transform;
    constexpr float corner = 0.33f, cornerScale = 0.55f;
    place.localPosition = isCovered ? Platform::Vector3{x + corner, y + corner, -0.3f}
                                    : Platform::Vector3{static_cast<float>(x), static_cast<float>(y), 0.1f};
    place.localScale = isCovered ? Platform::Vector2{cornerScale, cornerScale} : Platform::Vector2{1, 1};
}

void LetterSquare::Awake() {
    GameObject& key = Owner();
    // The key learns its letter from its first active child, which Init switches on beforehand;
    // child 5 gives е.
    for (std::size_t k = 0; k < key.ChildCount(); ++k) {
        if (key.Child(k)->ActiveSelf()) {
            c = static_cast<char16_t>(u'а' + k);
            break;
        }
    }
    // The resting size, from which the pressed sizes are computed and to which a release returns.
    scale = key.transform.localScale;
    letterBoard = key.Parent() != nullptr ? key.Parent()->Parent() : nullptr;
    gameScript = GetWorld().Find("Game");
    RegisterTaskOperation("ScaleDown", [this](const std::any&) { return CloseLetterBoard(); });
    // я is the last key Init creates, so this one-time setup of the keyboard and the field runs
    // with the other keys already in place.
    if (c == u'я') {
        if (letterBoard != nullptr) letterBoard->SetActive(false);
        if (GameObject* field = GetWorld().Find("Field")) {
            const float size = static_cast<float>(Lettrix::fieldSize);
            // Scales the field so that its cells span 6 units whatever their number: size 5 gives
            // scale 1.2 and x = -0.4, size 3 gives scale 2 and x = 0.
            field->transform.localScale = {6.0f / size, 6.0f / size};
            field->transform.localPosition.x = -(size - 3) / size;
        }
    }
}

void LetterSquare::Update() {
    Platform::Input& input = GetWorld().GetInput();
    GameObject& key = Owner();
    const bool isOver = input.PointerTarget() == &key;
    if (input.IsPointerPressed() && isOver) {
        isPressed = true;
        key.transform.localScale = scale * 0.925f;
    } else if (isPressed && input.IsPointerHeld()) {
        key.transform.localScale = isOver ? scale * 0.95f : scale;
    }
    if (input.IsPointerReleased()) {
        // The key's size tells whether the pointer was still on it: at scale 1 a held key is at
        // 0.95, while leaving it restores 1 and so cancels the press. The size must therefore be
        // reset only after this test.
        if (isPressed && key.transform.localScale.x < scale.x - 0.01f) {
            GetWorld().SendMessage("Game", "SetChar", std::any(c));
            StartTask(CloseLetterBoard());
        }
        key.transform.localScale = scale;
        isPressed = false;
    }
}

Platform::Task LetterSquare::CloseLetterBoard() {
    GameObject* board = letterBoard;
    if (board == nullptr) co_return;
    auto* animator = board->GetComponent<Platform::Animator>();
    // Without an animator, or when the clip does not start, the board is hidden at once.
    if (animator != nullptr && animator->Play("ScaleDown")) {
        co_await Platform::WaitUntil{[animator] { return !animator->IsPlaying("ScaleDown"); }};
        // Set before the board is hidden, because nothing after that step can be counted on to
        // run.
        animator->defaultClip = "ScaleUp";
    }
    // Hiding the board ends this task too, since the key lives under it.
    board->SetActive(false);
}

void BoardSlots::Update() {
    if (!Lettrix::field || !Lettrix::colors) return;
    for (int32_t x = 0; x < slots.Width(); ++x) {
        for (int32_t y = 0; y < slots.Height(); ++y) {
            // The slots have a grid of their own, so positions outside the field and places
            // without an object are skipped.
            if (!Lettrix::field->Contains(x, y) || slots(x, y) == nullptr) continue;
            const bool isBare = (*Lettrix::field)(x, y) == u' ' && (*Lettrix::colors)(x, y) != CellColor::MayPlace &&
                                (*Lettrix::colors)(x, y) != CellColor::NewLetter;
            if (slots(x, y)->ActiveSelf() != isBare) slots(x, y)->SetActive(isBare);
        }
    }
}

void FieldScript::Awake() {
    RegisterOperation("CheckSquare", [this](const std::any& cell) {
        // The cast needs exactly a pair of int32_t; a message carrying any other type throws
        // std::bad_any_cast.
        const auto [i, j] = std::any_cast<std::pair<int32_t, int32_t>>(cell);
        CheckSquare(i, j);
    });
}

// Nothing here removes earlier objects, so a second call would lay another set of cells and keys
// over the first.
void FieldScript::Init() {
    Platform::World& world = GetWorld();
    fieldSize = Lettrix::fieldSize;
    if (letters != nullptr && letters->Parent() != nullptr) letters->Parent()->transform.localPosition = {2, 2.45f, 0};
    GameObject& field = Owner();
    squares = Grid<GameObject*>(fieldSize, fieldSize, nullptr);
    for (int32_t y = 0; y < fieldSize; ++y) {
        for (int32_t x = 0; x < fieldSize; ++x) {
            // One draw per cell, shared by its three letter layers, so a letter keeps its tilt
            // when the layer changes. The cell itself stays upright, and with it the marker and
            // arrows.
            const float tilt = world.GetRandom().Range(-4.0f, 5.0f);
            const Platform::Template tilted = [this, tilt] {
                std::unique_ptr<GameObject> cell = squarePref();
                for (std::size_t k = 0; k < 3; ++k) cell->Child(k)->transform.localRotationDegrees = tilt;
                cell->transform.localRotationDegrees = 0;
                return cell;
            };
            GameObject& cell = world.Instantiate(
                [&] {
                    std::unique_ptr<GameObject> made = tilted();
                    // The position must be in place before the cell wakes, as Square::Awake takes
                    // its grid coordinates from it.
                    made->transform.localPosition = {static_cast<float>(x), static_cast<float>(y), 0};
                    return made;
                },
                &field);
            squares(x, y) = &cell;
            const int clips = CountClips(cell, "Fall");
            if (auto* animator = cell.GetComponent<Platform::Animator>(); animator != nullptr && clips > 0)
                animator->Play("Fall" + std::to_string(world.GetRandom().Range(0, clips)));

            const auto placeBonus = [&](int32_t kind) {
                world.Instantiate(
                    [&] {
                        std::unique_ptr<GameObject> badge = bonusPrefs[static_cast<std::size_t>(kind)]();
                        badge->transform.localPosition = {static_cast<float>(x), static_cast<float>(y),
                                                          badge->transform.localPosition.z};
                        return badge;
                    },
                    &field);
            };
            // Here the grid decides: a missing grid means no bonuses, and a kind without a
            // template gets no badge.
            if (usesGivenBonuses || Lettrix::gameMode == GameMode::Online) {
                const int32_t kind = Lettrix::bonuses ? (*Lettrix::bonuses)(x, y) : BonusKind::None;
                if (kind >= BonusKind::first && static_cast<std::size_t>(kind) < bonusPrefs.size()) placeBonus(kind);
            } else if (Lettrix::gameType == GameType::WithBonuses) {
                // The draw stands first in the condition, so each cell reaching this branch uses
                // up one random number even if it holds a letter.
                if (world.GetRandom().Range(0, 5) == 3 && (*Lettrix::field)(x, y) == u' ' && !bonusPrefs.empty()) {
                    // The kind is both the index of the template and the value stored in the grid.
                    // Both are needed, since a badge over a cell marked None would be taken away
                    // by Bonus::Update.
                    const int32_t kind = world.GetRandom().Range(0, static_cast<int>(bonusPrefs.size()));
                    Platform::Log::Debug("bonus" + std::to_string(kind));
                    placeBonus(kind);
                    (*Lettrix::bonuses)(x, y) = kind;
                }
            }
        }
    }
    if (letters == nullptr) return;
    for (int k = 0; k < 32; ++k) {
        world.Instantiate(
            [this, k] {
                // Exactly one child is left active, and LetterSquare::Awake reads the letter from
                // it. Key 7 lands in column 2 of the second row, at x = 0 and y = 1.7.
                std::unique_ptr<GameObject> key = letterPref();
                for (std::size_t child = 0; child < key->ChildCount(); ++child)
                    key->Child(child)->SetActive(static_cast<int>(child) == k);
                // Keys stand in rows of five from the top, in alphabetical order.
                key->transform.localPosition = {static_cast<float>(k % 5) - 2.0f,
                                                5.15f - static_cast<float>(k / 5) - 2.45f, -1};
                return key;
            },
            letters);
    }
}

void FieldScript::CheckSquare(int32_t i, int32_t j) {
    // Coordinates outside the board are ignored, so callers need not check them.
    if (!squares.Contains(i, j) || squares(i, j) == nullptr) return;
    squares(i, j)->SendMessage("Check");
}

}  // namespace LettrixGame
