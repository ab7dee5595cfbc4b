// The "Game" screen in world units (one unit per board cell before the board's own scale):
// the status strip on top, the traced word, the board, the controls below; the keyboard, the
// word list, the windows and the menu lie over them and are shown when needed.
#include "content/screens/GameScreen.h"

#include "content/screens/BoardTemplates.h"
#include "content/screens/GameWindows.h"
#include "content/screens/ReviewWindow.h"
#include "content/screens/ScreenParts.h"

#include "game/Board.h"
#include "game/ChangeStatusBarColor.h"
#include "game/Controls.h"
#include "game/DictionaryCache.h"
#include "game/Game.h"
#include "game/GameArt.h"
#include "game/GameSettings.h"
#include "game/GameSounds.h"
#include "game/MessageStrip.h"

#include "engine/Lettrix.h"

#include "engine/ContentFiles.h"

#include "platform/Animation.h"
#include "platform/Button.h"
#include "platform/Camera.h"
#include "platform/ClosedByBack.h"
#include "platform/HitBox.h"
#include "platform/SpriteRenderer.h"

namespace LettrixScreens {
namespace {

using namespace Platform;
using namespace LettrixGame;
namespace ArtNs = LettrixGame::Art;

constexpr int listLayer = 1;  // the word list is drawn off-screen by its own camera
// In world units. The list camera's height, its render target and the picture on the panel follow
// from these two, but the columns' offsets and widths are fixed numbers fitted to a width of 6.
constexpr float listViewWidth = 6.0f, listViewHeight = 4.0f;

// Pointers to objects the world owns, gathered while the strip is built so that BuildGame can hand
// them to Game and ChangeStatusBarColor.
struct StatusParts {
    TextLabel* playerScores = nullptr;
    TextLabel* botScores = nullptr;
    TextLabel* playerWins = nullptr;
    TextLabel* botWins = nullptr;
    // Both glow pointers hold the plate, not its "Glow" child: the Animator with the "Green" clip
    // sits on the plate.
    GameObject* playerGlow = nullptr;
    GameObject* opponentGlow = nullptr;
    TextLabel* status = nullptr;
    TextLabel* time = nullptr;
};

// One flash: the alpha of the child at `path` climbs to 0.85 within 0.15 s and fades back to 0 by
// 0.9 s, so nothing has to be reset afterwards.
AnimationClip FlashClip(const std::string& name, const std::string& path) {
    return Clip(name, 0.9f, {{path, AnimatedProperty::Alpha, {{0, 0}, {0.15f, 0.85f, Ease::EaseInOut}, {0.9f, 0}}}});
}

// A name plate: child 0 the name, then the score, the series count and a glow for turn changes.
GameObject& AddPlate(GameObject& parent, std::string name, Vector3 at, StatusParts& parts, bool isLeft) {
    GameObject& plate = AddPanel(parent, std::move(name), at, {2.6f, 0.95f}, ArtNs::cream);
    AddLabel(plate, "Name", u"Компьютер", 0.3f, {0, 0.24f, -0.01f}, {2.4f, 0.4f}, ArtNs::ink, true);
    TextLabel& score = AddLabel(plate, isLeft ? "PlayerScores" : "BotScores", u"0", 0.46f, {0, -0.2f, -0.01f},
                                {1.4f, 0.5f}, ArtNs::ink, true);
    GameObject& winsBadge = plate.CreateChild("Series");
    // The plates mirror each other: the series badge goes to the inner end, towards the middle of
    // the screen, and the picture frame to the outer one.
    winsBadge.transform.localPosition = {isLeft ? 1.02f : -1.02f, -0.2f, -0.01f};
    winsBadge.AddComponent<SpriteRenderer>(ArtNs::Disc()).color = ArtNs::paper;
    winsBadge.transform.localScale = {0.42f, 0.42f};
    TextLabel& wins = AddLabel(plate, isLeft ? "PlayerWins" : "BotWins", u"0", 0.24f,
                               {isLeft ? 1.02f : -1.02f, -0.2f, -0.02f}, {0.4f, 0.3f}, ArtNs::ink, true);
    // The player's picture at the plate's outer corner; the client controller shows it there.
    GameObject& frame = plate.CreateChild("AvatarFrame");
    frame.transform.localPosition = {isLeft ? -0.98f : 0.98f, -0.2f, -0.01f};
    SpriteRenderer& ring = frame.AddComponent<SpriteRenderer>(ArtNs::Disc());
    ring.size = {0.56f, 0.56f};
    ring.color = ArtNs::tealDark;
    // Left empty here and set slightly nearer the camera than the ring, so a picture put on it
    // covers the disc's middle.
    frame.CreateChild("Avatar").transform.localPosition = {0, 0, -0.01f};
    GameObject& glow = plate.CreateChild("Glow");
    // Behind the plate and 0.1 larger on every side (2.8 by 1.15 against 2.6 by 0.95), so the glow
    // shows as a rim.
    glow.transform.localPosition.z = 0.01f;
    SpriteRenderer& glowLook = glow.AddComponent<SpriteRenderer>(ArtNs::PanelShape());
    glowLook.size = {2.8f, 1.15f};
    // Fully transparent until the flash clip raises the alpha.
    glowLook.color = ArtNs::teal.WithAlpha(0);
    // The clip finds its target by path, so "Glow" must stay equal to the child's name above.
    plate.AddComponent<Animator>().AddClip(FlashClip("Green", "Glow"));
    (isLeft ? parts.playerScores : parts.botScores) = &score;
    (isLeft ? parts.playerWins : parts.botWins) = &wins;
    (isLeft ? parts.playerGlow : parts.opponentGlow) = &plate;
    return plate;
}

// A single beat to 1.25 at 0.2 s that ends at the scale it began with, so it can be played again
// and again without drift.
AnimationClip PulseClip() {
    return Clip("BadTime", 0.5f,
                {{"", AnimatedProperty::Scale, {{0, 1, Ease::EaseOut}, {0.2f, 1.25f, Ease::EaseInOut}, {0.5f, 1}}}});
}

StatusParts BuildStatusStrip(World& world, GameObject& root) {
    StatusParts parts;
    AddPlate(root, "Player1", {0.3f, 7.08f, 0}, parts, true);
    GameObject& opponent = AddPlate(root, "Player2", {3.7f, 7.08f, 0}, parts, false);
    // Online, a press on the opponent's plate offers the friend and like actions.
    opponent.AddComponent<HitBox>(Vector2{2.6f, 0.95f});
    // A green dot while the online opponent is at the table.
    GameObject& mark = opponent.CreateChild("OnlineMark");
    mark.transform.localPosition = {1.16f, 0.34f, -0.02f};
    SpriteRenderer& dot = mark.AddComponent<SpriteRenderer>(ArtNs::Disc());
    dot.size = {0.2f, 0.2f};
    dot.color = ArtNs::green;
    mark.SetActive(false);
    opponent.AddComponent<DisplayOpponentInfo>().onlineMark = &mark;
    World* w = &world;
    // The target is named, not pointed to, because "InGameUI" is created later in BuildGame; by
    // the time of a press it exists.
    opponent.AddComponent<Button>().OnClick([w] { w->SendMessage("InGameUI", "ShowActions"); });
    // The two halves of the status line; the highlighted one shows the mover's countdown.
    GameObject& statusGround = AddPanel(root, "StatusGround", {0.95f, 6.32f, 0.05f}, {2.05f, 0.5f}, ArtNs::cream);
    GameObject& timeGround = AddPanel(root, "TimeGround", {3.05f, 6.32f, 0.05f}, {2.05f, 0.5f}, ArtNs::teal);
    (void)statusGround;
    (void)timeGround;
    // The texts are separate objects in front of their grounds (z 0 against 0.05), so the pulse
    // scales the words and leaves the coloured panels still.
    TextLabel& status = AddLabel(root, "Status", u"Ждите ход", 0.3f, {0.95f, 6.32f, 0}, {1.9f, 0.5f}, ArtNs::ink, true);
    TextLabel& time = AddLabel(root, "Time", u"--:--", 0.3f, {3.05f, 6.32f, 0}, {1.9f, 0.5f}, ArtNs::white, true);
    status.Owner().AddComponent<Animator>().AddClip(PulseClip());
    time.Owner().AddComponent<Animator>().AddClip(PulseClip());
    parts.status = &status;
    parts.time = &time;
    return parts;
}

// Three bars from top to bottom. For the open list they narrow (0.3, 0.22, 0.14), pointing down
// like an arrowhead; for the closed one each is 0.36 wide.
void AddListIcon(GameObject& tab, bool isOpen) {
    for (int k = 0; k < 3; ++k) {
        GameObject& bar = tab.CreateChild("Bar");
        bar.transform.localPosition = {0, 0.12f - 0.12f * static_cast<float>(k), -0.02f};
        SpriteRenderer& look = bar.AddComponent<SpriteRenderer>();
        look.size = {isOpen ? 0.3f - 0.08f * static_cast<float>(k) : 0.36f, 0.06f};
        look.color = ArtNs::white;
        look.sortingOrder = 3;
    }
}

// The word list: a tab that opens it, a panel above the screen that slides down, and the two
// columns drawn off-screen by their own camera into the panel's picture.
GameObject& BuildWordsList(World& world, GameObject*& listCamera, GameObject*& listView, TextLabel* (&lists)[2]) {
    // The holder stays between the two name plates. The tab and the body are children of the list
    // inside it, so moving the list carries both.
    GameObject& holder = world.CreateObject("WordsListHolder");
    holder.transform.localPosition = {2, 7.08f, -2};
    GameObject& list = holder.CreateChild("WordsList");
    GameObject& open = AddButton(list, "OpenWordsList", u"", {0, 0, -0.1f}, {0.7f, 0.7f});
    AddListIcon(open, false);
    // Lies exactly over the opening tab, so just one of the two may be active at a time; the list
    // starts closed, with this one hidden.
    GameObject& close = AddButton(list, "CloseWordsList", u"", {0, 0, -0.1f}, {0.7f, 0.7f});
    AddListIcon(close, true);
    close.SetActive(false);
    // The body is drawn only while the list is out: closed it lies above the screen.
    GameObject& body = list.CreateChild("Body");
    list.AddComponent<ShownWhileOpen>().body = &body;
    // The body shows while the list is out; the Back key slides it back as its button does.
    body.AddComponent<ClosedByBack>().close = [w = &world] { w->SendMessage("ButtonsScript", "CloseWordsList"); };
    // The panel spans 1.2 to 9.5 above the holder, that is from y 8.28 up, while the main camera
    // as built here sees up to 2.15 + 5.45 = 7.6.
    AddPanel(body, "Panel", {0, 5.35f, 0}, {6.3f, 8.3f}, ArtNs::cream);
    AddLabel(body, "Title", u"Сыгранные слова", 0.32f, {0, 5.65f, -0.02f}, {5.5f, 0.45f}, ArtNs::ink, true);

    // 6 by 4 units at 128 pixels each make 768 by 512. The sprite below uses the same 128, and the
    // 3:2 shape gives the camera its width of 6.
    auto target = MakeRenderTarget(static_cast<int>(listViewWidth * 128), static_cast<int>(listViewHeight * 128));
    GameObject& view = body.CreateChild("ListView");
    // Half the height is added because the position is the picture's centre: its lower edge stays
    // at 1.35 and its upper edge at 5.35, just under the title.
    view.transform.localPosition = {0, 1.35f + listViewHeight / 2, -0.05f};
    SpriteRenderer& picture = view.AddComponent<SpriteRenderer>(Sprite::Whole(target, 128));
    picture.size = {listViewWidth, listViewHeight};
    listView = &view;

    GameObject& camera = world.CreateObject("WordsListCamera");
    // Far to the side of the board; the columns and the divider are placed around the same x of
    // 100, so they must move together with the camera.
    camera.transform.localPosition = {100, 0, 0};
    Camera& lens = camera.AddComponent<Camera>();
    lens.halfHeight = listViewHeight / 2;
    lens.target = target;
    // Draws nothing but the list layer, while the main camera's mask leaves that layer out. An
    // object added to the list without this layer would be missing from the picture.
    lens.cullingMask = 1u << listLayer;
    lens.backgroundColor = ArtNs::cream;
    WordsListScroll& scroll = camera.AddComponent<WordsListScroll>();
    scroll.view = &view;
    listCamera = &camera;

    // The columns grow upwards from the bottom of the view, so the newest words stay in sight.
    GameObject& columns = world.CreateObject("WordColumns");
    for (int side = 0; side < 2; ++side) {
        GameObject& column = columns.CreateChild(side == 0 ? "PlayerWords" : "BotWords");
        column.layer = listLayer;
        // The columns centre on x 98.5 and 101.5 and are 2.8 wide, so they stop 0.1 short of the
        // divider at 100. Their foot is at y -1.9, just inside the view's lower edge of -2.
        column.transform.localPosition = {100 + (side == 0 ? -1.5f : 1.5f), -listViewHeight / 2 + 0.1f, 0};
        TextLabel& words =
            column.AddComponent<TextLabel>(u"", 0.39f, side == 0 ? ArtNs::ink : Platform::Color::Hex(0x1B6B61));
        words.pivot = {0.5f, 0};
        // Far taller than the view's 4 units, so that a long list has room to grow upwards out of
        // sight.
        words.boxSize = {2.8f, 120};
        words.verticalAlign = VerticalAlign::Bottom;
        lists[side] = &words;
    }
    GameObject& divider = columns.CreateChild("Divider");
    divider.layer = listLayer;
    divider.transform.localPosition = {100, 0, 0.1f};
    SpriteRenderer& line = divider.AddComponent<SpriteRenderer>();
    line.size = {0.03f, listViewHeight};
    line.color = ArtNs::grey;
    // Starts switched off with the list closed; BuildGame passes it to Buttons along with the
    // list.
    camera.SetActive(false);
    return list;
}

// Builds the keyboard's ground, its closing button and an empty "Letters" holder, returned through
// `letters`. The keys themselves come from the KeyTemplate that BuildGame gives to FieldScript.
GameObject& BuildLetterBoard(World& world, GameObject*& letters) {
    GameObject& board = world.CreateObject("LetterBoard");
    board.transform.localPosition = {2, 2.45f, 0};
    GameObject& shade = AddPanel(board, "Background", {0, -0.3f, -0.9f}, {5.7f, 7.3f}, Platform::Color::Hex(0xE9DCC6));
    shade.AddComponent<HitBox>(Vector2{5.7f, 7.3f});  // keeps presses off the board below
    letters = &board.CreateChild("Letters");
    // The local y comes to -3.3, which is -0.85 in the world. That keeps the button within the
    // shade, whose lower edge is at a local -3.95.
    AddButton(board, "CloseLetterBoard", u"Закрыть", {1.0f, 5.15f - 6 - 2.45f, -1}, {2.8f, 0.85f});
    auto& animator = board.AddComponent<Animator>();
    animator.AddClip(Clip("ScaleUp", 0.2f, {{"", AnimatedProperty::Scale, {{0, 0.3f, Ease::EaseOut}, {0.2f, 1}}}}));
    // Ends at 0.3, not at zero, so the board is still visible when the clip is over and has to be
    // hidden separately.
    animator.AddClip(Clip("ScaleDown", 0.2f, {{"", AnimatedProperty::Scale, {{0, 1, Ease::EaseInOut}, {0.2f, 0.3f}}}}));
    animator.defaultClip = "ScaleUp";
    board.AddComponent<ClosedByBack>().close = [w = &world] { w->SendMessage("ButtonsScript", "CloseLetterBoard"); };
    return board;
}

void BuildControls(World& world, GameObject& root, Buttons& buttons) {
    // The four buttons stand 1.52 apart and are 1.45 wide, which leaves gaps of 0.07; a wider
    // button needs the whole row moved.
    buttons.OK = &AddButton(root, "OK", u"OK", {-0.25f, -1.3f, 0}, {1.45f, 0.85f}, {}, 0.4f);
    buttons.ButtonOk = &buttons.OK->AddComponent<Button>();
    buttons.cancel = &AddButton(root, "Cancel", u"Отмена", {1.27f, -1.3f, 0}, {1.45f, 0.85f});
    buttons.skipTurn = &AddButton(root, "SkipTurn", u"Пропуск", {2.79f, -1.3f, 0}, {1.45f, 0.85f});
    buttons.surrender = &AddButton(root, "Surrender", u"Сдаться", {4.31f, -1.3f, 0}, {1.45f, 0.85f});
    World* w = &world;
    AddButton(root, "MenuButton", u"Меню", {0.5f, -2.4f, 0}, {2.9f, 0.8f},
              [w] { w->SendMessage("InGameUI", "ShowIngameMenu"); });
    AddButton(root, "HelpButton", u"Правила", {3.55f, -2.4f, 0}, {2.9f, 0.8f}, [w] {
        // Looked up at the press, since BuildGame makes the help window after the controls; if
        // there is none, the press does nothing.
        if (GameObject* help = w->Find("Help")) help->SetActive(true);
    });
}

// The created object is not returned, so its name is the only handle the builder leaves for
// whoever plays the sound.
void AddSoundObject(World& world, std::string name, std::string_view sound) {
    AddSound(world.CreateObject(std::move(name)), world.GetServices().audio, sound);
}

}  // namespace

// Builds the parts first and wires them last: the pointers given to Buttons and Game refer to
// objects that must already exist. Objects reached by message or by Find depend on their names
// instead.
void BuildGame(World& world) {
    Audio* audio = world.GetServices().audio;
    const bool hasClient = world.Find("Client") != nullptr;
    // Without a "Client" object the screen fetches its dictionaries and stored settings itself.
    // This comes before Lettrix::fieldSize is read for the slots.
    if (!hasClient) {
        PrepareOfflineDictionaries();
        LoadStoredGameSettings(world);
    }

    GameObject& cameraObject = world.CreateObject("Main Camera");
    cameraObject.tag = "MainCamera";
    cameraObject.transform.localPosition = {2, 2.15f, -15};
    Camera& camera = cameraObject.AddComponent<Camera>();
    // With the centre at y 2.15 the view runs from -3.3 to 7.6, which takes in the lower buttons
    // and the name plates.
    camera.halfHeight = 5.45f;
    camera.cullingMask = ~(1u << listLayer);
    cameraObject.AddComponent<CameraScaler>().cam = &camera;

    GameObject& strip = world.CreateObject("StatusStrip");
    const StatusParts status = BuildStatusStrip(world, strip);
    GameObject& wordHolder = world.CreateObject("WordHolder");
    TextLabel& word = AddLabel(wordHolder, "Word", u"", 0.46f, {2, 5.76f, 0}, {4.2f, 0.52f}, ArtNs::ink, true);
    // The traced word's points, bonus included, beside it until OK.
    GameObject& pointsBadge = AddPanel(wordHolder, "WordPoints", {4.55f, 5.76f, 0}, {0.95f, 0.52f}, ArtNs::tealDark);
    TextLabel& points = AddLabel(pointsBadge, "Points", u"", 0.32f, {0, 0, -0.01f}, {0.85f, 0.45f}, ArtNs::white, true);
    // Hidden until there are points to show; Game receives both the badge and its label.
    pointsBadge.SetActive(false);

    // The empty places of the board, where the board's cells land (the last key scales the
    // board by 6 / size and moves it left, so the places follow the same rule).
    GameObject& slots = world.CreateObject("BoardSlots");
    const float size = static_cast<float>(Lettrix::fieldSize);
    slots.transform.localScale = {6.0f / size, 6.0f / size};
    // Whatever the size, the row stays centred on x 2. For size 5 the scale is 1.2 and the offset
    // -0.4, so the outer slots lie at -0.4 and 4.4; for size 7 they lie at about -0.57 and 4.57.
    slots.transform.localPosition = {-(size - 3) / size, 0, 0.3f};
    BoardSlots& places = slots.AddComponent<BoardSlots>();
    // Sized to the field before the loops, which then fill every place; slots(x, y) is the slot at
    // that local position.
    places.slots = Grid<GameObject*>(Lettrix::fieldSize, Lettrix::fieldSize, nullptr);
    for (int32_t x = 0; x < Lettrix::fieldSize; ++x) {
        for (int32_t y = 0; y < Lettrix::fieldSize; ++y) {
            GameObject& slot = slots.CreateChild("Slot");
            slot.transform.localPosition = {static_cast<float>(x), static_cast<float>(y), 0};
            slot.AddComponent<SpriteRenderer>(ArtNs::Slot());
            places.slots(x, y) = &slot;
        }
    }

    GameObject& field = world.CreateObject("Field");
    FieldScript& fieldScript = field.AddComponent<FieldScript>();
    GameObject& cursor = field.CreateChild("Cursor");
    // A child of "Field", so it follows the board's scale and shift. Order 4 puts it above the
    // cells' arrows, which have 3.
    cursor.transform.localPosition = {2, 2, -0.4f};
    cursor.AddComponent<SpriteRenderer>(ArtNs::CursorFrame()).sortingOrder = 4;
    cursor.SetActive(false);
    fieldScript.squarePref = CellTemplate(audio);
    fieldScript.letterPref = KeyTemplate();
    fieldScript.bonusPrefs = BonusTemplates(audio);

    GameObject* letters = nullptr;
    // Sets `letters`, which FieldScript and later Buttons need, so it has to run before both are
    // wired.
    GameObject& letterBoard = BuildLetterBoard(world, letters);
    fieldScript.letters = letters;

    GameObject* listCamera = nullptr;
    GameObject* listView = nullptr;
    TextLabel* lists[2] = {nullptr, nullptr};
    GameObject& wordsList = BuildWordsList(world, listCamera, listView, lists);
    GameOverSummary* summary = nullptr;
    GameObject& gameOver = BuildGameOver(world, summary);
    ConfirmWindow& confirm = BuildConfirmWindow(world);
    BuildReviewWindow(world, {2, 1.95f, -5});

    GameObject& messages = world.CreateObject("MessageStrip");
    // At z -8 the strip is nearer the camera than the review window at -5, so a message is not
    // hidden behind it.
    messages.transform.localPosition = {2, 5.78f, -8};
    GameObject& bar = AddPanel(messages, "Strip", {0, 0, 0}, {6.2f, 0.75f}, ArtNs::ink.WithAlpha(0.9f));
    MessageStrip& messageStrip = messages.AddComponent<MessageStrip>();
    messageStrip.strip = &bar;
    messageStrip.label = &AddLabel(bar, "Text", u"", 0.3f, {0, 0, -0.01f}, {5.9f, 0.6f}, ArtNs::white, true);

    AddSoundObject(world, "IncorrectWord", "rejected");
    AddSoundObject(world, "AcceptedWord", "accepted");
    AddSoundObject(world, "WinSound", "win");
    AddSoundObject(world, "DrawSound", "draw");
    AddSoundObject(world, "LoseSound", "lose");
    // Made by hand, not through AddSoundObject, because ChangeStatusBarColor needs a pointer to it
    // below.
    GameObject& badTimeSound = world.CreateObject("BadTimeSound");
    AddSound(badTimeSound, audio, "lowtime");

    GameObject& controls = world.CreateObject("Controls");
    // The Back handlers of the word list and the letter board send their messages to this name, so
    // it cannot be changed alone.
    GameObject& buttonsObject = world.CreateObject("ButtonsScript");
    Buttons& buttons = buttonsObject.AddComponent<Buttons>();
    BuildControls(world, controls, buttons);
    buttons.wordsList = &wordsList;
    buttons.wordsListCamera = listCamera;
    buttons.letters = letters;
    // These lookups go by the names given in the builders; a renamed button has to be renamed here
    // too.
    buttons.closeLetterBoard = letterBoard.FindChild("CloseLetterBoard");
    buttons.openWordsList = wordsList.FindChild("OpenWordsList");
    buttons.closeWordsList = wordsList.FindChild("CloseWordsList");
    buttons.okToMenu = gameOver.FindChild("OKToMenu");
    buttons.okPlayAgain = gameOver.FindChild("OKPlayAgain");
    buttons.butt = &buttonsObject.CreateChild("Click");
    AddSound(*buttons.butt, audio, "click", 0.5f);
    buttons.openWL = &buttonsObject.CreateChild("ListOpen");
    AddSound(*buttons.openWL, audio, "listopen", 0.5f);
    buttons.closeWL = &buttonsObject.CreateChild("ListClose");
    AddSound(*buttons.closeWL, audio, "listclose", 0.5f);

    GameObject& menu = BuildIngameMenu(world);
    // The opponent's plate and the menu button send their messages to this name.
    GameObject& ui = world.CreateObject("InGameUI");
    ui.AddComponent<InGameUIScript>().localMenu = &menu;
    GameObject& settingsHolder = world.CreateObject("SettingsHolder");
    BuildSettingsPanel(world, settingsHolder);
    // Here the panel's new game throws the running one away: it asks first.
    if (GameObject* play = settingsHolder.FindInSubtree("PlayButton"))
        if (auto* button = play->GetComponent<Button>()) {
            // Drops what BuildSettingsPanel attached; otherwise the press would run that action as
            // well as the question below.
            button->RemoveAllListeners();
            World* w = &world;
            button->OnClick([w] {
                // Closes the panel before asking, so that the question does not compete with it on
                // the screen.
                if (GameObject* panel = w->Find("SettingsPanel")) panel->SetActive(false);
                AskThenStartNewGame(*w);
            });
        }
    BuildHelpWindow(world, world.CreateObject("HelpHolder"));

    // Comes last, as Game takes pointers to nearly everything built above.
    GameObject& gameObject = world.CreateObject("Game");
    AddSound(gameObject, audio, "turn", 0.5f);
    ChangeStatusBarColor& statusBar = gameObject.AddComponent<ChangeStatusBarColor>();
    statusBar.status = &status.status->Owner();
    statusBar.time = &status.time->Owner();
    // The plates themselves, as their Animators hold the "Green" clip.
    statusBar.playerAvatar = status.playerGlow;
    statusBar.opponentAvatar = status.opponentGlow;
    statusBar.badTimeSound = &badTimeSound;
    Game& game = gameObject.AddComponent<Game>();
    game.dictionary = ShippedWordList(fullWordListFile);
    game.letterBoard = &letterBoard;
    game.gameField = &field;
    game.playerWords = lists[0];
    game.botWords = lists[1];
    game.playerScores = status.playerScores;
    game.botScores = status.botScores;
    game.status = status.status;
    game.time = status.time;
    game.playerWins = status.playerWins;
    game.botWins = status.botWins;
    game.gameOverWindow = &gameOver;
    game.gameOverSummary = summary;
    game.confirmWindow = &confirm;
    game.wordPointsBadge = &pointsBadge;
    game.wordPoints = &points;
    game.cursor = &cursor;
    game.fieldScript = &fieldScript;
    game.statusBarColor = &statusBar;
    game.word = &word;
    game.loadingScreen = world.Find("LoadingScreen");  // the kept cover of the app's controller, if any
    // Buttons was made before Game, so its pointer back can only be set here.
    buttons.game = &gameObject;
}

// Nothing is built yet: the world keeps the builder under the scene's name and passes itself in
// when the scene is loaded.
void RegisterGameScreen(World& world) {
    world.RegisterScene(gameScene, [](World& w) { BuildGame(w); });
}

}  // namespace LettrixScreens
