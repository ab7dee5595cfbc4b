// The settings of an offline game, reachable from the in-game menu until the menu screen
// exists: opponent, board, strength, time per move, the names of a game on one device, and the
// switch of the turn notices.
#include "content/screens/GameScreen.h"
#include "content/screens/ScreenParts.h"

#include "game/GameArt.h"
#include "game/GameSettings.h"

#include "engine/Lettrix.h"

#include "platform/Attention.h"
#include "platform/ClosedByBack.h"
#include "platform/HitBox.h"
#include "platform/SettingsStore.h"
#include "platform/SpriteRenderer.h"
#include "platform/TextField.h"

namespace LettrixScreens {
namespace {

using namespace Platform;
using namespace LettrixGame;
namespace ArtNs = LettrixGame::Art;

// Any mode other than two players on one device is shown as the computer.
std::u16string ModeText() {
    return Lettrix::gameMode == GameMode::TwoOnOneDevice ? u"Человек рядом" : u"Компьютер";
}

// One row: its title, the value between two arrows; returns the value label.
TextLabel& AddRow(GameObject& panel, const std::string& name, std::u16string title, float y,
                  const std::function<void(int)>& step) {
    AddLabel(panel, name + "Title", std::move(title), 0.28f, {0, y + 0.38f, -0.01f}, {5, 0.38f},
             Platform::Color::Hex(0x5C5F73));
    TextLabel& value = AddLabel(panel, name + "Value", u"", 0.36f, {0, y, -0.01f}, {3.2f, 0.5f}, ArtNs::ink, true);
    // Both arrows copy `step`, because the parameter is only a reference and the buttons outlive
    // this call. The left arrow passes -1 and the right one +1; what a step means is up to the
    // row.
    AddButton(
        panel, name + "Down", u"‹", {-2.1f, y, -0.01f}, {0.75f, 0.65f}, [step] { step(-1); }, 0.5f);
    AddButton(
        panel, name + "Up", u"›", {2.1f, y, -0.01f}, {0.75f, 0.65f}, [step] { step(1); }, 0.5f);
    return value;
}

// The drawn field and its touch area have the same size, 4.6 x 0.62, so a press anywhere on the
// visible field counts. The text box inside is narrower, 4.3, which leaves a margin at both ends.
TextField& AddNameField(GameObject& panel, const std::string& name, std::u16string title, float y) {
    AddLabel(panel, name + "Title", std::move(title), 0.28f, {0, y + 0.5f, -0.01f}, {5, 0.36f},
             Platform::Color::Hex(0x5C5F73));
    GameObject& field = panel.CreateChild(name);
    field.transform.localPosition = {0, y, -0.01f};
    SpriteRenderer& look = field.AddComponent<SpriteRenderer>(ArtNs::PanelShape());
    look.size = {4.6f, 0.62f};
    look.color = ArtNs::white;
    field.AddComponent<HitBox>(Vector2{4.6f, 0.62f});
    AddLabel(field, "Text", u"", 0.32f, {0, 0, -0.01f}, {4.3f, 0.5f}, ArtNs::ink);
    TextField& input = field.AddComponent<TextField>();
    input.characterLimit = 16;
    input.placeholder = u"Имя";
    return input;
}

std::u16string NoticesCaption(bool isOn) {
    return isOn ? u"Уведомления о ходе: вкл" : u"Уведомления о ходе: выкл";
}

// The turn notices' switch: the world's Attention and the stored setting together.
void AddNoticesSwitch(World& world, GameObject& panel, float y) {
    // With no Attention service the caption reads as switched on, and presses then change nothing.
    Attention* attention = world.GetServices().attention;
    World* w = &world;
    GameObject* holder = &panel;
    AddButton(
        panel, "TurnNotices", NoticesCaption(attention == nullptr || attention->isEnabled), {0, y, -0.01f},
        {4.6f, 0.46f},
        [w, holder] {
            // The services are looked up again on each press, not kept from the time the panel was
            // built.
            Attention* notices = w->GetServices().attention;
            if (notices == nullptr) return;
            notices->isEnabled = !notices->isEnabled;
            // The flag changes even when there is no settings store; the choice is then simply not
            // written down.
            if (SettingsStore* settings = w->GetServices().settings)
                settings->SetInt(noticesSettingKey, notices->isEnabled ? 1 : 0);
            // The path joins this button's name with the child name given by AddButton. Renaming
            // either one would leave the old caption on show after a press.
            if (GameObject* caption = holder->FindChild("TurnNotices/Caption"))
                if (auto* label = caption->GetComponent<TextLabel>()) label->text = NoticesCaption(notices->isEnabled);
        },
        0.26f);
}

}  // namespace

// Builds the panel hidden under `parent`. Each row with a value has its own ChangeGameSettings on
// its own child object, because such a component holds a single `textField`; the two names share a
// fifth one on the panel. Changes are handed over as they are made, so the button for a new game
// only has to load the scene.
void BuildSettingsPanel(World& world, GameObject& parent) {
    GameObject& panel = parent.CreateChild("SettingsPanel");
    panel.transform.localPosition = {2, 2.3f, -7};
    AddShade(panel);
    AddPanel(panel, "Card", {0, 0, 0.1f}, {5.9f, 10.2f}, Platform::Color::Hex(0xFFFBF4));
    AddLabel(panel, "Title", u"Настройки", 0.5f, {0, 4.55f, -0.01f}, {5, 0.7f}, ArtNs::ink, true);

    ChangeGameSettings& mode = panel.CreateChild("Mode").AddComponent<ChangeGameSettings>();
    ChangeGameSettings& board = panel.CreateChild("Board").AddComponent<ChangeGameSettings>();
    ChangeGameSettings& strength = panel.CreateChild("Strength").AddComponent<ChangeGameSettings>();
    ChangeGameSettings& clock = panel.CreateChild("Clock").AddComponent<ChangeGameSettings>();
    // Both arrows do the same here, as there are just two modes, so the step is ignored. Capturing
    // `mode` by reference is sound after this function returns: it refers to the component itself,
    // which has to live as long as the button.
    TextLabel& modeValue = AddRow(panel, "GameMode", u"Соперник", 3.45f, [&mode](int) {
        // The computer and a second person alternate.
        mode.SetGameMode(GameMode::AgainstComputer + GameMode::TwoOnOneDevice - Lettrix::gameMode);
        if (mode.textField != nullptr) mode.textField->text = ModeText();
    });
    // AddRow leaves the value empty and DisplayGameSettings is not given this label, so its first
    // text is set here.
    modeValue.text = ModeText();
    mode.textField = &modeValue;
    // The label exists only once AddRow has returned, so the callback reaches the component first
    // and the label is attached to it afterwards.
    board.textField = &AddRow(panel, "GameType", u"Поле", 2.3f, [&board](int step) { board.ChangeGameType(step); });
    strength.textField = &AddRow(panel, "Difficulty", u"Сила компьютера", 1.15f,
                                 [&strength](int step) { strength.ChangeDifficulty(step); });
    clock.textField =
        &AddRow(panel, "TurnTime", u"Время на ход", 0.0f, [&clock](int step) { clock.ChangeTurnTime(step); });

    ChangeGameSettings& names = panel.AddComponent<ChangeGameSettings>();
    TextField& left = AddNameField(panel, "Player1Field", u"Левый игрок (игра вдвоём)", -1.25f);
    TextField& right = AddNameField(panel, "Player2Field", u"Правый игрок", -2.4f);
    left.OnChange([&names](const std::u16string& name) { names.SetPlayer1Name(name); });
    right.OnChange([&names](const std::u16string& name) { names.SetPlayer2Name(name); });

    // The display gets the very labels and fields that the rows above use, so it has to be wired
    // after they are built.
    DisplayGameSettings& display = panel.AddComponent<DisplayGameSettings>();
    display.gameType = board.textField;
    display.difficulty = strength.textField;
    display.turnTime = clock.textField;
    display.player1Name = &left;
    display.player2Name = &right;

    AddNoticesSwitch(world, panel, -3.06f);

    World* w = &world;
    GameObject* self = &panel;
    AddButton(
        panel, "PlayButton", u"Новая игра", {-1.35f, -3.9f, -0.01f}, {2.6f, 0.85f}, [w] { w->LoadScene(gameScene); },
        0.34f);
    GameObject& close = AddButton(
        panel, "CloseSettings", u"Назад", {1.35f, -3.9f, -0.01f}, {2.6f, 0.85f}, [self] { self->SetActive(false); },
        0.34f);
    panel.AddComponent<ClosedByBack>().close = ClosedByBack::Clicking(close);
    // Hidden last, once all children and callbacks are in place; whoever opens the settings
    // activates this object.
    panel.SetActive(false);
}

}  // namespace LettrixScreens
