// The "NewMenu" screen in the game screen's world units: a title, the player's card with the
// connection indicator, one column of large buttons, and the sound, sharing and privacy
// controls at the bottom. The offline-game choices are the game screen's settings panel, opened
// by the two offline buttons with the opponent already chosen.
#include "client/MenuScreen.h"

#include "client/ClientLogic.h"
#include "client/MenuParts.h"
#include "client/ProfilePictures.h"
#include "client/PromoPanels.h"
#include "client/SocialMenus.h"

#include "shell/OpenURLPPScript.h"
#include "shell/Share.h"
#include "shell/SoundOnOff.h"
#include "shell/SoundsScript.h"

#include "content/screens/GameScreen.h"
#include "content/screens/ReviewWindow.h"
#include "content/screens/ScreenParts.h"

#include "game/DictionaryCache.h"
#include "game/GameArt.h"
#include "game/GameSettings.h"
#include "game/GameSounds.h"

#include "engine/Lettrix.h"

#include "engine/ContentFiles.h"

#include "platform/Animation.h"
#include "platform/Button.h"
#include "platform/Camera.h"
#include "platform/HitBox.h"

namespace LettrixClient {

namespace GameMode = LettrixGame::GameMode;

using namespace Platform;
namespace Art = LettrixGame::Art;
using LettrixGame::Lettrix;
using LettrixScreens::AddLabel;
using LettrixScreens::AddPanel;
using LettrixScreens::Clip;

namespace {

constexpr Color mutedInk = LettrixGame::Art::mutedInk;

// Every mode other than TwoOnOneDevice reads as the computer.
std::u16string OpponentText() {
    return Lettrix::gameMode == GameMode::TwoOnOneDevice ? u"Человек рядом" : u"Компьютер";
}

// The player's card: name, rank and three counters, and whether the app is online.
void BuildPlayerCard(World& world, GameObject& root, ClientLogic& client) {
    GameObject& card = AddPanel(root, "PlayerCard", {menuCentreX, 5.35f, 0}, {5.7f, 1.9f}, Art::cream);
    // Holds pointers to the labels made below, which start empty or at "0" as placeholders; they
    // are children of the same card.
    LettrixGame::DisplayGameSettings& display = card.AddComponent<LettrixGame::DisplayGameSettings>();
    GameObject& picture = card.CreateChild("PlayerAvatar");
    picture.transform.localPosition = {-2.2f, 0.32f, -0.01f};
    ProfilePicture& own = picture.AddComponent<ProfilePicture>();
    own.whose = ProfilePicture::Whose::User;
    own.size = {0.95f, 0.95f};
    display.playerName = &AddLabel(card, "PlayerName", u"", 0.4f, {-0.15f, 0.5f, -0.01f}, {3.0f, 0.5f}, Art::ink, true);
    // Left-aligned so that names of different lengths start at the same x. The box is 3.0 wide
    // around -0.15 and so begins at -1.65, just right of the picture, which ends at -1.725.
    display.playerName->horizontalAlign = HorizontalAlign::Left;
    display.playerRank =
        &AddLabel(card, "PlayerRank", u"", 0.28f, {-0.15f, 0.05f, -0.01f}, {3.0f, 0.4f}, Art::tealDark, true);
    display.playerRank->horizontalAlign = HorizontalAlign::Left;
    const char* names[3] = {"PlayerExp", "PlayerLikes", "FriendsCount"};
    const char16_t* titles[3] = {u"опыт", u"лайки", u"друзья"};
    TextLabel* values[3] = {};
    for (int k = 0; k < 3; ++k) {
        // Gives the columns x = -1.85, 0 and 1.85; with labels 1.6 wide a gap of 0.25 stays
        // between them.
        const float x = -1.85f + 1.85f * static_cast<float>(k);
        values[k] = &AddLabel(card, names[k], u"0", 0.3f, {x, -0.42f, -0.01f}, {1.6f, 0.36f}, Art::ink, true);
        AddLabel(card, std::string(names[k]) + "Title", titles[k], 0.2f, {x, -0.72f, -0.01f}, {1.6f, 0.28f}, mutedInk);
    }
    display.playerExp = values[0];
    display.playerLikes = values[1];
    display.friendsCount = values[2];

    // The indicator: grey and shaking when a press needs a connection the app does not have.
    GameObject& offline = AddPanel(card, "Offline", {2.05f, 0.5f, -0.02f}, {1.3f, 0.42f}, Art::grey);
    AddLabel(offline, "Text", u"не в сети", 0.2f, {0, 0, -0.01f}, {1.2f, 0.34f}, Art::ink, true);
    // The keys are absolute positions, not offsets: the shake starts and ends at 2.05, the panel's
    // own x. Moving the panel means changing these keys too, or it would jump when shaken.
    offline.AddComponent<Animator>().AddClip(Clip(
        "Shake", 0.4f,
        {{"", AnimatedProperty::PositionX, {{0, 2.05f}, {0.1f, 1.9f}, {0.2f, 2.2f}, {0.3f, 1.95f}, {0.4f, 2.05f}}}}));
    LettrixGame::AddSound(offline, world.GetServices().audio, "rejected", 0.6f);
    // Takes the same place and size as the offline panel, so only one of the two should be active;
    // the card starts with the offline one showing.
    GameObject& online = AddPanel(card, "Online", {2.05f, 0.5f, -0.02f}, {1.3f, 0.42f}, Art::green);
    AddLabel(online, "Text", u"в сети", 0.2f, {0, 0, -0.01f}, {1.2f, 0.34f}, Art::white, true);
    online.SetActive(false);
    // The controller gets both panels, since the card itself has no code that switches between
    // them.
    client.offline = offline;
    client.online = online;

    World* w = &world;
    AddClientButton(world, card, "EditAvatar", u"Фото", {2.05f, 0.0f, -0.02f}, {1.3f, 0.42f}, "LoadAvatarEditor", 0.2f);
    // The kept games' reviews, beside the rank and clear of the card's middle (the account menu).
    LettrixScreens::AddButton(
        card, "OpenReviews", u"Разборы", {0.72f, 0.0f, -0.03f}, {1.15f, 0.42f},
        [w] { LettrixScreens::OpenKeptReviews(*w); }, 0.2f);

    // A tap on the card opens the account menu.
    card.AddComponent<HitBox>(Vector2{5.7f, 1.9f});
    card.AddComponent<Button>().OnClick([w] {
        w->SendMessage("Sounds", "PlaySound", std::any(std::string("Click")));
        w->SendMessage("Client", "ShowLoginMenu");
    });
}

// A mode of 0 keeps the opponent chosen last, as the settings button needs; 1 and 2 come from the
// two offline buttons and are stored before the panel opens. The mode is stored even if the panel
// is not found.
void OpenSettings(World& world, int32_t mode) {
    if (mode != 0) Lettrix::gameMode = mode;
    GameObject* panel = world.Find("SettingsPanel");
    if (panel == nullptr) return;
    // The caption is written at every opening, because the mode may have changed since the panel
    // was built.
    if (GameObject* value = panel->FindChild("GameModeValue"))
        if (auto* label = value->GetComponent<TextLabel>()) label->text = OpponentText();
    panel->SetActive(true);
}

// The game screen's settings panel, with its two buttons wired to the controller: a new game
// goes through the loading screen, and closing brings the main menu back.
void BuildOfflinePanel(World& world, GameObject& root) {
    // The panel gets a holder of its own, so the searches below look only among what
    // BuildSettingsPanel made.
    GameObject& holder = root.CreateChild("SettingsHolder");
    LettrixScreens::BuildSettingsPanel(world, holder);
    GameObject* panel = holder.FindChild("SettingsPanel");
    if (panel == nullptr) return;
    World* w = &world;
    if (GameObject* play = panel->FindChild("PlayButton"))
        if (auto* button = play->GetComponent<Button>()) {
            // The button's existing listeners must go, or a click would run their action as well
            // as the controller's.
            button->RemoveAllListeners();
            button->OnClick([w, panel] {
                w->SendMessage("Sounds", "PlaySound", std::any(std::string("Click")));
                // The panel is hidden before the message, so it is already gone when the
                // controller starts the game.
                panel->SetActive(false);
                w->SendMessage("Client", "StartOfflineGame");
            });
        }
    // Here the existing listeners stay, because they do the closing; only the click sound is
    // added.
    if (GameObject* close = panel->FindChild("CloseSettings"))
        if (auto* button = close->GetComponent<Button>())
            button->OnClick([w] { w->SendMessage("Sounds", "PlaySound", std::any(std::string("Click"))); });
}

// The menu and its buttons find the other panels by name at the click, so those panels may be
// built later, as BuildMenu does with the friends panel.
GameObject& BuildOnlineMenu(World& world, GameObject& root) {
    GameObject& menu = root.CreateChild("PlayOnlineMenu");
    World* w = &world;
    GameObject* self = &menu;
    AddClientButton(world, menu, "FindGame", u"Найти соперника", {menuCentreX, 3.6f, 0}, {4.8f, 0.85f},
                    "StartOnlineGame", 0.34f);
    AddMenuButton(
        world, menu, "Friends", u"Друзья", {menuCentreX, 2.55f, 0}, {4.8f, 0.85f},
        [w, self] {
            self->SetActive(false);
            // The panel need not wait for the server: FriendsListScript::CreateList waits until an
            // answer is held. If an older one is held already, the rows are built from that.
            w->SendMessage("Client", "FriendsGet");
            if (GameObject* friends = w->Find("FriendsPanel")) friends->SetActive(true);
        },
        0.34f);
    GameObject& back = AddMenuButton(
        world, menu, "OnlineBack", u"Назад", {menuCentreX, 1.5f, 0}, {4.8f, 0.85f},
        [w, self] {
            self->SetActive(false);
            if (GameObject* main = w->Find("MainMenu")) main->SetActive(true);
        },
        0.34f);
    // The Back key clicks this button, so both ways out run the same handler and bring the main
    // menu back.
    ClosedByBackWith(menu, back);
    menu.SetActive(false);
    return menu;
}

// The sound switch: one button; its "off" look lies over it while the sound is off.
void BuildSoundSwitch(World& world, GameObject& root) {
    GameObject& holder = root.CreateChild("SoundSwitch");
    LettrixShell::SoundOnOff& sound = holder.AddComponent<LettrixShell::SoundOnOff>();
    // The action is left empty because the listener is replaced below.
    GameObject& button =
        AddMenuButton(world, holder, "SoundButton", u"Звук: вкл", {0.05f, -2.0f, 0}, {2.0f, 0.7f}, {}, 0.28f);
    // Exactly as large as the button and slightly nearer the camera, so that it covers the "on"
    // caption completely.
    GameObject& off = AddPanel(button, "SoundOff", {0, 0, -0.05f}, {2.0f, 0.7f}, Art::grey);
    AddLabel(off, "Text", u"Звук: выкл", 0.28f, {0, 0, -0.01f}, {1.9f, 0.6f}, Art::ink, true).sortingOrder = 3;
    sound.soundOff = &off;
    auto* clicks = button.GetComponent<Button>();
    if (clicks == nullptr) return;
    // Drops the listener from AddMenuButton, which would request a click sound at every press,
    // also at the one that turns the sound off.
    clicks->RemoveAllListeners();
    GameObject* offLook = &off;
    LettrixShell::SoundOnOff* switcher = &sound;
    World* w = &world;
    clicks->OnClick([w, offLook, switcher] {
        // The visible look is the switch's state: active means off. No separate flag is kept, so
        // code that changes the look also changes what the next press does.
        if (offLook->ActiveSelf()) {
            // The sound is turned on before the click is requested, so that the press can be
            // heard; turning it off requests none.
            switcher->SoundOn();
            offLook->SetActive(false);
            w->SendMessage("Sounds", "PlaySound", std::any(std::string("Click")));
        } else {
            switcher->SoundOff();
            offLook->SetActive(true);
        }
    });
}

void BuildSounds(World& world) {
    GameObject& sounds = world.CreateObject("Sounds");
    LettrixShell::SoundsScript& script = sounds.AddComponent<LettrixShell::SoundsScript>();
    Audio* audio = world.GetServices().audio;
    // Pairs of object name and sound file. The first part is what a "PlaySound" message carries,
    // as with "Click" in the button handlers, so renaming it means changing the senders too.
    const std::pair<const char*, const char*> effects[] = {{"Click", "click"}, {"Win0", "win"}, {"Win1", "draw"}};
    for (const auto& [name, file] : effects) {
        GameObject& element = sounds.CreateChild(name);
        LettrixGame::AddSound(element, audio, file, 0.6f);
        script.audioClips.push_back(&element);
    }
}

}  // namespace

// Builds the whole scene in one go. The "Client" object comes before the card and panels that are
// handed its controller, while the button handlers reach their targets by name when clicked.
// Objects that are message targets must therefore keep their exact names.
void BuildMenu(World& world) {
    GameObject& cameraObject = world.CreateObject("Main Camera");
    cameraObject.tag = "MainCamera";
    cameraObject.transform.localPosition = {menuCentreX, 2.15f, -15};
    Camera& camera = cameraObject.AddComponent<Camera>();
    // Around the camera's y of 2.15 this shows y from -3.3 to 7.6, which holds the title at 6.95
    // and the bottom buttons at -2.0. Content placed outside that range would not be seen.
    camera.halfHeight = 5.45f;
    camera.backgroundColor = Art::paper;

    BuildSounds(world);
    GameObject& root = world.CreateObject("Menu");
    AddLabel(root, "Title", u"Леттрикс", 0.78f, {menuCentreX, 6.95f, 0}, {5.6f, 0.9f}, Art::ink, true);

    // The name is the address to which AddClientButton sends its operations.
    GameObject& clientObject = world.CreateObject("Client");
    ClientLogic& client = clientObject.AddComponent<ClientLogic>();
    client.dictionaryBot = LettrixGame::ShippedWordList(LettrixGame::botWordListFile);
    client.dictionary = LettrixGame::ShippedWordList(LettrixGame::fullWordListFile);
    BuildPlayerCard(world, root, client);
    // At z -9 the window stands between the camera at -15 and the menu near 0, and so in front of
    // the menu.
    LettrixScreens::BuildReviewWindow(world, {menuCentreX, 2.15f, -9});

    GameObject& main = root.CreateChild("MainMenu");
    client.mainMenu = main;
    World* w = &world;
    // The six buttons of this column are 0.95 apart and 0.85 high, from 3.75 down to -1.0, which
    // leaves gaps of 0.1. A seventh at the same step would lie at -1.95, on top of the bottom row.
    AddMenuButton(
        world, main, "PlayComputer", u"Играть с компьютером", {menuCentreX, 3.75f, 0}, {4.8f, 0.85f},
        [w] { OpenSettings(*w, 1); }, 0.34f);
    AddMenuButton(
        world, main, "PlayTogether", u"Играть вдвоём", {menuCentreX, 2.8f, 0}, {4.8f, 0.85f},
        [w] { OpenSettings(*w, 2); }, 0.34f);
    // Goes through the controller instead of switching the menus here; the controller holds both
    // menus for that, in mainMenu and playOnlineMenu.
    AddClientButton(world, main, "PlayOnline", u"Играть по сети", {menuCentreX, 1.85f, 0}, {4.8f, 0.85f},
                    "ShowOnlineMenu", 0.34f);
    AddMenuButton(
        world, main, "Settings", u"Настройки", {menuCentreX, 0.9f, 0}, {4.8f, 0.85f}, [w] { OpenSettings(*w, 0); },
        0.34f);
    // A separate object outside the menu's root, so hiding the menu does not deactivate it; the
    // "Invite" button reaches it by this name.
    GameObject& share = world.CreateObject("ShareScript");
    share.AddComponent<LettrixShell::Share>();
    AddMenuButton(
        world, main, "Invite", u"Пригласить друга", {menuCentreX, -0.05f, 0}, {4.8f, 0.85f},
        [w] { w->SendMessage("ShareScript", "ShareButton"); }, 0.34f);
    AddClientButton(world, main, "OtherGames", u"Другие игры", {menuCentreX, -1.0f, 0}, {4.8f, 0.85f}, "Zentrik",
                    0.34f);

    BuildSoundSwitch(world, root);
    GameObject& privacy = world.CreateObject("PrivacyLink");
    privacy.AddComponent<LettrixShell::OpenURLPPScript>();
    // Spans x from 1.35 to 4.75, leaving 0.3 to the sound button, which ends at 1.05. It belongs
    // to the root, not the main menu, so it stays when the main menu is hidden.
    AddMenuButton(
        world, root, "PrivacyPolicy", u"Конфиденциальность", {3.05f, -2.0f, 0}, {3.4f, 0.7f},
        [w] { w->SendMessage("PrivacyLink", "OpenURL"); }, 0.26f);

    // Set only now because the menu is made here; the controller has no online menu to show before
    // this line.
    client.playOnlineMenu = BuildOnlineMenu(world, root);
    BuildFriendsPanel(world, root);
    BuildAccountPanels(world, root, client);
    BuildOfflinePanel(world, root);
    BuildSharedWindows(world, client);
    BuildPromo(world, client);
}

// Builds nothing itself: it hands BuildMenu to the world under the scene's name, so it must run
// before that scene is loaded.
void RegisterMenuScreen(World& world) {
    world.RegisterScene(menuScene, BuildMenu);
}

}  // namespace LettrixClient
