// The game screen's buttons work on press and release over the same touch area, with three
// looks each; the word list slides on a frame-stepped task.
#include "game/Controls.h"

#include "game/Game.h"
#include "game/GameText.h"

#include "engine/Lettrix.h"

#include "platform/Animation.h"
#include "platform/Audio.h"
#include "platform/FocusTarget.h"
#include "platform/HitBox.h"
#include "platform/Log.h"
#include "platform/World.h"

#include <algorithm>
#include <cmath>

namespace LettrixGame {
namespace {

using Platform::GameObject;

// Turns pointer gestures and named messages into actions on the game screen. Buttons remembers
// where a press began, shows the pressed look while it is held and calls Act on a release over the
// same button; focus presses and the CloseLetterBoard message reach Act directly. Act mostly
// forwards by object name to Game, Client or InGameUI. The word list slides in tasks that also
// start and end the scrolling of its camera. The other components page the help, route the menu,
// copy opponent data to labels and fit the camera to the screen.
void PlaySource(GameObject* object) {
    if (object == nullptr) return;
    if (auto* source = object->GetComponent<Platform::AudioSource>()) source->Play();
}

// The touch area and the Button component are switched together, so the two ways of hitting a
// button agree on whether it responds.
void SetTouchable(GameObject* button, bool isTouchable) {
    if (button == nullptr) return;
    if (auto* box = button->GetComponent<Platform::HitBox>()) box->SetEnabled(isTouchable);
    if (auto* press = button->GetComponent<Platform::Button>()) press->SetInteractable(isTouchable);
}

}  // namespace

void Buttons::Awake() {
    // Other code may send this message without knowing whether the list is open, because
    // CloseWordsList returns at once when it is not.
    RegisterTaskOperation("CloseWordsList", [this](const std::any&) { return CloseWordsList(); });
    // What the keyboard's close button does, for the Back key.
    RegisterOperation("CloseLetterBoard", [this](const std::any&) {
        if (closeLetterBoard != nullptr) Act(*closeLetterBoard);
    });
}

void Buttons::Start() {
    if (game != nullptr) script = game->GetComponent<Game>();
    // OK acts through the click of its Button component; Act has no branch for accepting a turn.
    if (ButtonOk != nullptr) ButtonOk->OnClick([this] { OkButton(); });
    // The keyboard focus presses the controls this script answers taps for, as a tap does.
    for (GameObject* control :
         {cancel, closeLetterBoard, openWordsList, closeWordsList, skipTurn, surrender, okToMenu, okPlayAgain})
        if (control != nullptr && control->GetComponent<Platform::Button>() == nullptr)
            control->AddComponent<Platform::FocusTarget>().press = [this, control] { Act(*control); };
}

void Buttons::SetLook(GameObject& button, int look) {
    for (std::size_t k = 0; k < 3; ++k)
        if (GameObject* child = button.Child(k)) child->SetActive(static_cast<int>(k) == look);
}

// isAct records the state applied last. Update compares it with the turn, so the buttons are
// touched only on a change, and LockOk reads it to restore the right look.
void Buttons::EnableTurnButtons(bool isEnabled) {
    for (GameObject* button : {OK, cancel, skipTurn}) {
        if (button == nullptr) continue;
        SetLook(*button, isEnabled ? 0 : 2);
        SetTouchable(button, isEnabled);
    }
    isAct = isEnabled;
}

// Matching goes by name, and the handler's own object is returned even if the hit object is
// another one with that name. The three names at the end are accepted as hit, without comparing
// them with a field.
GameObject* Buttons::Remembered(GameObject* hit) const {
    if (hit == nullptr) return nullptr;
    for (GameObject* button : {OK, cancel, closeLetterBoard, openWordsList, closeWordsList, skipTurn, surrender})
        if (button != nullptr && button->name == hit->name) return button;
    if (hit->name == "OKToMenu" || hit->name == "OKPlayAgain" || hit->name == "FindNewGame") return hit;
    return nullptr;
}

void Buttons::Update() {
    // On one shared device both sides use the same buttons, so they are not switched off between
    // turns there.
    if (script != nullptr && Lettrix::gameMode != GameMode::TwoOnOneDevice) {
        if (!script->isPlayerTurn && isAct) EnableTurnButtons(false);
        else if (script->isPlayerTurn && !isAct) EnableTurnButtons(true);
    }
    Platform::Input& input = GetWorld().GetInput();
    // The release frame has to pass this test too, because the button's action runs on it.
    if (!input.IsPointerHeld() && !input.IsPointerReleased()) return;
    GameObject* hit = input.PointerTarget();
    // A press on anything else stores null, so sliding onto a button afterwards neither highlights
    // nor triggers it.
    if (input.IsPointerPressed()) pressedButton = Remembered(hit);
    if (pressedButton == nullptr) return;
    const bool isOver = hit == pressedButton;
    if (input.IsPointerHeld()) {
        // Sliding off the button brings back the normal look, and sliding back shows it pressed
        // again; a release outside drops the action.
        SetLook(*pressedButton, isOver ? 1 : 0);
        if (isOver && input.IsPointerPressed()) PlaySource(butt);
        return;
    }
    GameObject* released = pressedButton;
    // The press is forgotten and the look reset before Act runs, so whatever the action starts
    // finds no button held and its own changes of look are not overwritten.
    pressedButton = nullptr;
    SetLook(*released, 0);
    if (isOver) Act(*released);
}

void Buttons::Act(GameObject& button) {
    Platform::World& world = GetWorld();
    const std::string& name = button.name;
    const bool hasClient = world.Find("Client") != nullptr;
    if (name == "Cancel") {
        world.SendMessage("Game", "CancelTurn");
    } else if (name == "CloseLetterBoard") {
        if (letters != nullptr && letters->Child(0) != nullptr) letters->Child(0)->SendMessage("ScaleDown");
        // The space means that no letter was chosen: Game::SetChar stores nothing for it and only
        // recolours the cell.
        world.SendMessage("Game", "SetChar", std::any(u' '));
    } else if (name == "OpenWordsList") {
        PlaySource(openWL);
        StartTask(OpenWordsList());
    } else if (name == "CloseWordsList") {
        PlaySource(closeWL);
        StartTask(CloseWordsList());
    } else if (name == "SkipTurn") {
        world.SendMessage("Game", "SkipTurn");
    } else if (name == "Surrender") {
        if (script != nullptr) script->AskToSurrender();
    } else if (name == "OKToMenu" || name == "FindNewGame") {
        // An active first child of the play-again button counts as an open rematch offer. Leaving
        // through either button declines it first, before the message that leads elsewhere is
        // sent.
        const bool isRematchOffered =
            okPlayAgain != nullptr && okPlayAgain->Child(0) != nullptr && okPlayAgain->Child(0)->ActiveSelf();
        if (isRematchOffered) world.SendMessage("Client", "SkipRevenge");
        if (name == "FindNewGame") world.SendMessage("Client", "StartOnlineGame");
        else if (hasClient) world.SendMessage("Client", "LoadLevel", std::any(std::string("NewMenu")));
        else world.SendMessage("InGameUI", "ShowIngameMenu");  // no menu screen yet: the game's own menu
    } else if (name == "OKPlayAgain") {
        // Online, a new game needs the other side, so it is requested through the client; offline
        // the Game screen is simply loaded again, directly if there is no client.
        if (Lettrix::gameMode == GameMode::Online) world.SendMessage("Client", "GetRevenge");
        else if (hasClient) world.SendMessage("Client", "LoadLevel", std::any(std::string("Game")));
        else world.LoadScene("Game");
    }
}

void Buttons::OkButton() {
    // noWords lets one accept through at a time: it is cleared here and set again by LockOk after
    // three seconds, so quick repeated clicks send a single AcceptTurn.
    if (!noWords) return;
    noWords = false;
    StartTask(LockOk());
    if (ButtonOk != nullptr) ButtonOk->SetInteractable(false);
    GetWorld().SendMessage("Game", "AcceptTurn");
}

Platform::Task Buttons::LockOk() {
    if (OK != nullptr) {
        if (GameObject* pressedLook = OK->Child(1)) pressedLook->SetActive(false);
        if (GetWorld().GetInput().IsPointerPressed()) PlaySource(butt);
    }
    co_await Platform::WaitForSecondsRealtime{3};
    noWords = true;
    // The turn may have passed on during the wait, so the button's state comes from isAct as it is
    // now.
    if (ButtonOk != nullptr) ButtonOk->SetInteractable(isAct);
    if (OK != nullptr) SetLook(*OK, isAct ? 0 : 2);
}

Platform::Task Buttons::OpenWordsList() {
    if (wordsList == nullptr) co_return;
    Platform::World& world = GetWorld();
    if (wordsListCamera != nullptr) wordsListCamera->SetActive(true);
    const auto textOf = [&](std::string_view name) -> std::u16string {
        GameObject* object = world.Find(name);
        const auto* label = object != nullptr ? object->GetComponent<Platform::TextLabel>() : nullptr;
        return label != nullptr ? label->text : u"";
    };
    const std::u16string player = textOf("PlayerWords"), bot = textOf("BotWords");
    const std::u16string& longer = CountLineFeeds(bot) > CountLineFeeds(player) ? bot : player;
    int n = CountLineFeeds(longer);
    // The final line feed ends the last word and opens no further row, so three words, each
    // followed by a line feed, give n = 2.
    if (!longer.empty() && longer.back() == u'\n') --n;
    // With n = 2 x is 0.78 and the list comes to rest at y = -4.78; an empty list gives -3.25.
    // From n = 9 on the distance stays at 7.51.
    const float x = longer.empty() ? -0.75f : 0.39f * static_cast<float>(std::min(n, 9));
    if (wordsList->Child(0) != nullptr) wordsList->Child(0)->SetActive(false);
    if (wordsList->Child(1) != nullptr) wordsList->Child(1)->SetActive(true);
    isListOpen_ = true;
    const double start = world.Time().gameSeconds;
    while (world.Time().gameSeconds - start < 0.2) {
        // The factor 5 is 1 / 0.2, so the slide covers the whole distance in 0.2 seconds. Frames
        // seldom land exactly on that moment, so the line after the loop sets the final place.
        wordsList->transform.localPosition.y = static_cast<float>(-5.0 * (x + 4) * (world.Time().gameSeconds - start));
        co_await Platform::NextFrame{};
    }
    wordsList->transform.localPosition.y = -(x + 4);
    // From nine on the slide no longer grows with the list, so further rows are reached by
    // scrolling.
    if (n >= 9 && wordsListCamera != nullptr) wordsListCamera->SendMessage("StartScroll");
}

Platform::Task Buttons::CloseWordsList() {
    if (wordsList == nullptr || !isListOpen_) co_return;
    // Cleared before the slide, so a second close message that arrives during it returns at once.
    isListOpen_ = false;
    Platform::World& world = GetWorld();
    const float y0 = wordsList->transform.localPosition.y;
    if (wordsList->Child(1) != nullptr) wordsList->Child(1)->SetActive(false);
    if (wordsList->Child(0) != nullptr) wordsList->Child(0)->SetActive(true);
    const double start = world.Time().gameSeconds;
    while (world.Time().gameSeconds - start < 0.2) {
        // Runs linearly from y0 to 0: the factor is 5 * 0.2 = 1 at the start and 0.5 after 0.1
        // seconds.
        wordsList->transform.localPosition.y =
            static_cast<float>(y0 * 5.0 * (0.2 - (world.Time().gameSeconds - start)));
        co_await Platform::NextFrame{};
    }
    wordsList->transform.localPosition.y = 0;
    if (wordsListCamera != nullptr) {
        wordsListCamera->SendMessage("EndScroll");
        wordsListCamera->SetActive(false);
    }
}

void WordsListScroll::Awake() {
    RegisterOperation("StartScroll", [this](const std::any&) { StartScroll(); });
    RegisterOperation("EndScroll", [this](const std::any&) { EndScroll(); });
    startPosition = Owner().transform.localPosition;
    if (const auto* camera = Owner().GetComponent<Platform::Camera>()) cameraSize = camera->halfHeight;
}

void WordsListScroll::Start() {
    if (GameObject* words = GetWorld().Find("PlayerWords")) playerWords = words->GetComponent<Platform::TextLabel>();
}

void WordsListScroll::StartScroll() {
    isScrolling = true;
    const int lines = playerWords != nullptr ? CountLineFeeds(playerWords->text) : 0;
    // Ten lines need no scrolling; 14 lines give a range of 0.39 * 4 = 1.56.
    height = 0.39f * static_cast<float>(std::max(0, lines - 10));
}

void WordsListScroll::EndScroll() {
    Owner().transform.localPosition = startPosition;
    isScrolling = false;
    isStartScrolling = false;
}

// The band is cameraSize above and below the centre, which is the view object if there is one and
// the camera's starting height otherwise.
bool WordsListScroll::IsInBand(float pointerY) const {
    if (view == nullptr) return pointerY > startPosition.y - cameraSize && pointerY < startPosition.y + cameraSize;
    const float centre = view->WorldPosition().y;
    return pointerY > centre - cameraSize && pointerY < centre + cameraSize;
}

void WordsListScroll::Update() {
    if (!isScrolling) return;
    Platform::Input& input = GetWorld().GetInput();
    const float pointerY = input.PointerWorld().y;
    if (input.IsPointerPressed()) {
        // The place of the press decides for the whole drag: one that begins outside the band does
        // not scroll, even if the pointer enters it later.
        isStartScrolling = IsInBand(pointerY);
        y = pointerY;
    }
    if (input.IsPointerHeld() && isStartScrolling) {
        float& cameraY = Owner().transform.localPosition.y;
        // The camera moves against the pointer, so the list seems to follow it: a drag from 2.0
        // down to 1.5 raises the camera by 0.5, within the range set by StartScroll. Storing the
        // new height then makes the next frame add only its own movement.
        cameraY = std::clamp(cameraY + (y - pointerY), startPosition.y, startPosition.y + height);
        y = pointerY;
    }
}

void ShownWhileOpen::Update() {
    // An open list lies at a negative y; the small margin keeps a rounding error at rest from
    // counting as open.
    if (body != nullptr) body->SetActive(Owner().transform.localPosition.y < -0.001f);
}

void GameHelpScript::Awake() {
    RegisterOperation("NextPage", [this](const std::any&) { NextPage(); });
    RegisterOperation("PrevRage", [this](const std::any&) { PrevRage(); });
}

void GameHelpScript::OnEnable() {
    i = 0;
    if (currPage != nullptr && !pages.empty()) currPage->text = pages[0];
    if (prevPage != nullptr) prevPage->text.clear();
}

void GameHelpScript::Turn(int32_t step) {
    if (pages.empty()) return;
    // The old text has to be copied before currPage is overwritten, so the outgoing page survives
    // in prevPage during the fade.
    if (prevPage != nullptr && currPage != nullptr) prevPage->text = currPage->text;
    const int32_t count = static_cast<int32_t>(pages.size());
    // The remainder of a negative number is negative in C++, so count is added before the second
    // one: with 5 pages, going back from 0 gives -1, then 4, the last page.
    i = ((i + step) % count + count) % count;
    if (currPage != nullptr) {
        currPage->text = pages[static_cast<std::size_t>(i)];
        if (auto* animator = Owner().GetComponent<Platform::Animator>()) animator->Play("ImageFadeIn");
    }
}

void GameHelpScript::NextPage() {
    Turn(1);
}
void GameHelpScript::PrevRage() {
    Turn(-1);
}

void InGameUIScript::Awake() {
    RegisterOperation("ShowIngameMenu", [this](const std::any&) { ShowIngameMenu(); });
    RegisterOperation("ShowActions", [this](const std::any&) { ShowActions(); });
}

void InGameUIScript::Start() {
    client = GetWorld().Find("Client");
}

void InGameUIScript::ShowIngameMenu() {
    // The client is looked up on each call, so the choice depends on whether it exists now and not
    // on what Start found.
    if (GetWorld().Find("Client") != nullptr) GetWorld().SendMessage("Client", "ShowIngameMenu");
    else if (localMenu != nullptr) localMenu->SetActive(true);
}

void InGameUIScript::ShowActions() {
    if (Lettrix::gameMode != GameMode::Online) return;
    GetWorld().SendMessage("Client", Lettrix::opponentIsFriend ? "ShowOpponentFriendActions" : "ShowOpponentActions");
}

// Copying on each update lets the labels follow data that arrives after the screen has opened; a
// missing name or rank shows as blank.
void DisplayOpponentInfo::Update() {
    if (opponentName != nullptr) opponentName->text = Lettrix::opponentName.value_or(u"");
    if (opponentLikes != nullptr) opponentLikes->text = NumberText(Lettrix::opponentLikes);
    if (opponentExp != nullptr) opponentExp->text = NumberText(Lettrix::opponentExp);
    if (opponentRank != nullptr) opponentRank->text = Lettrix::opponentRank.value_or(u"");
}

void CameraScaler::Fit(Platform::Camera& camera, GameObject& owner, float aspect) {
    // Rounding to two decimals makes the exact comparisons below work: 1920 / 1080 = 1.7778
    // becomes 178 / 100, the same float as 1.78f.
    const float a = std::round(aspect * 100.0f) / 100.0f;
    // This aspect, like one that matches no branch below, leaves the camera as it was set up.
    if (a == 1.6f) return;
    if (a >= 2.03f) {
        camera.halfHeight = 6.42f;
        owner.transform.localPosition = {2, 1.63f, -15};
    } else if (a == 2.0f) {
        camera.halfHeight = 6.17f;
        owner.transform.localPosition = {2, 1.87f, -15};
    } else if (a == 1.78f || a == 1.5f || a == 1.33f) {
        camera.halfHeight = 5.45f;
    }
}

void CameraScaler::Apply(bool logs) {
    if (cam == nullptr) cam = Owner().GetComponent<Platform::Camera>();
    if (cam == nullptr) return;
    const Platform::Vector2 screen = GetWorld().ScreenSize();
    if (screen.x <= 0) return;
    const float aspect = std::round(screen.y / screen.x * 100.0f) / 100.0f;
    if (logs) Platform::Log::Error("aspect" + std::to_string(aspect));
    Fit(*cam, Owner(), aspect);
    // Set after Fit whatever aspect was found, so the width limit also holds for shapes that the
    // table leaves alone.
    cam->minHalfWidth = minHalfWidth;
}

void CameraScaler::Start() {
    hasStarted_ = true;
    Apply(true);
}

void CameraScaler::OnEnable() {
    // The component can be enabled before Start has run; the flag leaves the first fitting to
    // Start, and later enables fit again without the log line.
    if (hasStarted_) Apply(false);
}

}  // namespace LettrixGame
