// Windows lie in front of the board (more negative z) and bring their own shade, which takes
// the presses meant for what lies behind.
#include "content/screens/GameWindows.h"

#include "content/screens/GameScreen.h"
#include "content/screens/ScreenParts.h"

#include "game/Game.h"
#include "game/GameArt.h"
#include "game/ReviewView.h"

#include "platform/Animation.h"
#include "platform/ClosedByBack.h"

namespace LettrixScreens {
namespace {

using namespace Platform;
using namespace LettrixGame;
namespace ArtNs = LettrixGame::Art;

constexpr Color windowCard = LettrixGame::Art::windowCard;
constexpr Color mutedInk = LettrixGame::Art::mutedInk;

// A column of lines from the top of its box.
TextLabel& AddColumn(GameObject& parent, std::string name, float x, HorizontalAlign align, Color color) {
    // Both columns of one side share this box, words aligned left and points aligned right, so
    // each must break its lines at the same height. Shrinking to fit is off for that reason: a
    // long word would otherwise make one column's letters smaller and its rows would no longer
    // stand beside their points. The box runs from y 1.3 down to -1.9, between the rule at 1.45
    // and the review button, whose top edge is at -1.95.
    TextLabel& column = AddLabel(parent, std::move(name), u"", 0.25f, {x, -0.3f, -0.1f}, {2.3f, 3.2f}, color);
    column.shrinksToFit = false;
    column.horizontalAlign = align;
    column.verticalAlign = VerticalAlign::Top;
    return column;
}

// Gives a window a short opening animation. The empty target in both tracks means the window
// itself, unlike the help pages' clip, which names children. The Fade is there for the alpha track
// to act on, and the scale grows only from 0.92, so the window swells slightly into place.
void FadesIn(GameObject& window) {
    window.AddComponent<Fade>().alpha = 1;
    Animator& animator = window.AddComponent<Animator>();
    animator.AddClip(Clip("Show", 0.2f,
                          {{"", AnimatedProperty::Alpha, {{0, 0, Ease::EaseOut}, {0.2f, 1}}},
                           {"", AnimatedProperty::Scale, {{0, 0.92f, Ease::EaseOut}, {0.2f, 1}}}}));
    animator.defaultClip = "Show";
}

// Shown only while the game is an online one.
class ShownInOnlineGame : public Component {
public:
    // The mode is read when the button is enabled, not every frame, so it has to be settled before
    // the game-over window is shown.
    void OnEnable() override { Owner().SetActive(Lettrix::gameMode == GameMode::Online); }
};

// Looks the game up by name on every call and gives null when the object or its component is
// absent. Callers test the result and don't keep it, since loading a scene replaces the object.
Game* GameOn(World& world) {
    GameObject* object = world.Find("Game");
    return object != nullptr ? object->GetComponent<Game>() : nullptr;
}

}  // namespace

// The review window takes a list of records, and here the list holds just the one game on this
// screen. If either the window or the game is absent, the press does nothing.
void OpenFinishedReview(World& world) {
    GameObject* window = world.Find("GameReview");
    ReviewView* view = window != nullptr ? window->GetComponent<ReviewView>() : nullptr;
    Game* game = GameOn(world);
    if (view != nullptr && game != nullptr) view->Open({game->Record()});
}

GameObject& BuildGameOver(World& world, GameOverSummary*& summary) {
    GameObject& window = world.CreateObject("GameOver");
    window.transform.localPosition = {2, 1.95f, -4};
    // Entry 2 stays empty because that result is built from two labels, one of them for a name
    // known only after the game.
    const std::u16string results[6] = {u"Вы проиграли", u"Вы победили!", u"",
                                       u"Вы проиграли", u"Вы победили!", u"Ничья"};
    // The results are created before the shade and the panel, because they are addressed as
    // children 0 to 5; anything added earlier would shift those indexes. Drawing order does not
    // suffer, since depth comes from z: the panel at 0.1 lies behind the results at -0.1.
    for (int k = 0; k < 6; ++k) {
        GameObject& result = window.CreateChild("Result" + std::to_string(k));
        result.transform.localPosition = {0, 3.75f, -0.1f};
        // "Winner" has to be created before "Caption", as the name is written into child 0 of this
        // result.
        if (k == 2) {
            AddLabel(result, "Winner", u"", 0.5f, {0, 0.15f, 0}, {5.2f, 0.6f}, ArtNs::ink, true);
            AddLabel(result, "Caption", u"побеждает!", 0.34f, {0, -0.38f, 0}, {5.2f, 0.45f}, ArtNs::tealDark, true);
        } else {
            // The two sets of three line up, so k % 3 == 1 picks both wins (1 and 4) and the
            // remaining 0 and 3 are the losses. The draw, 5, is tested first because 5 % 3 is 2
            // and would otherwise take the losing colour.
            AddLabel(result, "Caption", results[k], 0.58f, {0, 0, 0}, {5.2f, 0.75f},
                     k == 5 ? ArtNs::ink : (k % 3 == 1 ? ArtNs::tealDark : ArtNs::coralText), true);
        }
        result.SetActive(false);
    }
    AddShade(window);
    AddPanel(window, "Panel", {0, 0, 0.1f}, {5.8f, 9.0f}, windowCard);
    GameOverSummary& account = window.AddComponent<GameOverSummary>();
    summary = &account;
    account.reason = &AddLabel(window, "Reason", u"", 0.3f, {0, 3.05f, -0.1f}, {5.3f, 0.45f}, mutedInk);
    account.scores = &AddLabel(window, "FinalScores", u"", 0.56f, {0, 2.4f, -0.1f}, {2.0f, 0.7f}, ArtNs::ink, true);
    account.leftName =
        &AddLabel(window, "LeftName", u"", 0.28f, {-1.45f, 1.75f, -0.1f}, {2.5f, 0.4f}, ArtNs::ink, true);
    account.rightName =
        &AddLabel(window, "RightName", u"", 0.28f, {1.45f, 1.75f, -0.1f}, {2.5f, 0.4f}, ArtNs::ink, true);
    GameObject& rule = AddPanel(window, "Rule", {0, 1.45f, -0.1f}, {5.1f, 0.03f}, ArtNs::grey);
    (void)rule;
    account.leftWords = &AddColumn(window, "LeftWords", -1.45f, HorizontalAlign::Left, ArtNs::ink);
    account.leftPoints = &AddColumn(window, "LeftPoints", -1.45f, HorizontalAlign::Right, ArtNs::tealDark);
    account.rightWords = &AddColumn(window, "RightWords", 1.45f, HorizontalAlign::Left, ArtNs::ink);
    account.rightPoints = &AddColumn(window, "RightPoints", 1.45f, HorizontalAlign::Right, ArtNs::tealDark);
    account.longest = &AddLabel(window, "LongestWord", u"", 0.26f, {0, -2.7f, -0.1f}, {5.3f, 0.4f}, ArtNs::ink);
    account.experience =
        &AddLabel(window, "Experience", u"", 0.26f, {0, -3.15f, -0.1f}, {5.3f, 0.4f}, ArtNs::tealDark, true);
    account.columnLines = 10;  // the columns leave room for the review's button below them
    // The click handler runs long after this function has returned, so it keeps a pointer to the
    // world, which outlives the window built in it.
    World* w = &world;
    AddButton(
        window, "OpenReview", u"Разбор партии", {0, -2.2f, -0.1f}, {3.4f, 0.5f}, [w] { OpenFinishedReview(*w); },
        0.26f);
    AddButton(window, "OKToMenu", u"Меню", {-1.9f, -3.92f, -0.1f}, {1.75f, 0.85f});
    AddButton(window, "OKPlayAgain", u"Ещё раз", {1.9f, -3.92f, -0.1f}, {1.75f, 0.85f});
    // Online only: a new opponent instead of the rematch.
    AddButton(window, "FindNewGame", u"Другой\nсоперник", {0, -3.92f, -0.1f}, {1.75f, 0.85f}, {}, 0.25f)
        .AddComponent<ShownInOnlineGame>();
    window.SetActive(false);
    return window;
}

ConfirmWindow& BuildConfirmWindow(World& world) {
    GameObject& window = world.CreateObject("ConfirmWindow");
    window.transform.localPosition = {2, 2.3f, -8.6f};  // over the controller's menu and shade too
    AddShade(window);
    AddPanel(window, "Card", {0, 0, 0.1f}, {5.4f, 3.6f}, windowCard);
    ConfirmWindow& confirm = window.AddComponent<ConfirmWindow>();
    confirm.title = &AddLabel(window, "Question", u"", 0.42f, {0, 1.1f, -0.01f}, {5.0f, 0.6f}, ArtNs::ink, true);
    confirm.text = &AddLabel(window, "Consequence", u"", 0.3f, {0, 0.2f, -0.01f}, {4.8f, 1.0f}, ArtNs::ink);
    confirm.text->wraps = true;
    // The component sits on the same window as the two buttons, so the pointer their handlers keep
    // lives as long as they do. Either button only reports the choice; what follows from it is up
    // to Answer.
    ConfirmWindow* asked = &confirm;
    AddButton(
        window, "ConfirmYes", u"Да", {-1.3f, -1.05f, -0.01f}, {2.2f, 0.8f}, [asked] { asked->Answer(true); }, 0.34f);
    AddButton(
        window, "ConfirmNo", u"Нет", {1.3f, -1.05f, -0.01f}, {2.2f, 0.8f}, [asked] { asked->Answer(false); }, 0.34f);
    FadesIn(window);
    window.SetActive(false);
    return confirm;
}

void AskThenStartNewGame(World& world) {
    World* w = &world;
    // This may run much later, once the player has answered, so it captures the world pointer by
    // value and finds the game again instead of holding one from the moment of asking. The running
    // game is abandoned before the scene that holds it is loaded anew.
    const auto start = [w] {
        if (Game* game = GameOn(*w)) game->Abandon();
        w->LoadScene(gameScene);
    };
    // With a game object present, the decision whether a question is needed is left to AskThen.
    // Without one there is nothing to lose, and the scene loads at once.
    if (Game* game = GameOn(world)) game->AskThen(Question::NewGame, start);
    else start();
}

GameObject& BuildIngameMenu(World& world) {
    GameObject& menu = world.CreateObject("IngameMenu");
    menu.transform.localPosition = {2, 2.4f, -6};
    AddShade(menu);
    AddPanel(menu, "Panel", {0, 0, 0.1f}, {5.4f, 6.6f}, windowCard);
    AddLabel(menu, "Title", u"Меню", 0.5f, {0, 2.6f, 0}, {5, 0.7f}, ArtNs::ink, true);
    World* w = &world;
    GameObject* self = &menu;
    // The menu hides itself before anything else opens, so its shade does not stay behind the
    // question or the new scene.
    AddButton(
        menu, "NewGameButton", u"Новая игра", {0, 1.5f, 0}, {4.2f, 0.9f},
        [w, self] {
            self->SetActive(false);
            AskThenStartNewGame(*w);
        },
        0.36f);
    // The panel is looked up when the button is pressed, so it may be built after this menu; if
    // the scene has none, the menu just closes. The rules button below works the same way.
    AddButton(
        menu, "SettingsButton", u"Настройки", {0, 0.4f, 0}, {4.2f, 0.9f},
        [w, self] {
            self->SetActive(false);
            if (GameObject* panel = w->Find("SettingsPanel")) panel->SetActive(true);
        },
        0.36f);
    AddButton(
        menu, "MenuHelpButton", u"Правила", {0, -0.7f, 0}, {4.2f, 0.9f},
        [w, self] {
            self->SetActive(false);
            if (GameObject* help = w->Find("Help")) help->SetActive(true);
        },
        0.36f);
    GameObject& resume = AddButton(
        menu, "ResumeButton", u"Продолжить", {0, -1.8f, 0}, {4.2f, 0.9f}, [self] { self->SetActive(false); }, 0.36f);
    // Going back is tied to the resume button's own click, so both ways of leaving the menu run
    // the same handler and cannot drift apart.
    menu.AddComponent<ClosedByBack>().close = ClosedByBack::Clicking(resume);
    menu.SetActive(false);
    return menu;
}

}  // namespace LettrixScreens
