// The controller's windows: the ones kept across screens (wait, failure, loading, refused word
// and the group of action windows with the shade, the exit confirmation, the in-game menu, the
// rate offer and the message strip). Their z puts them over every screen's own content. Each
// window with a close button is closed by the Back key through that button.
#include "client/ClientLogic.h"
#include "client/MenuParts.h"
#include "client/MenuScreen.h"
#include "client/ProfilePictures.h"
#include "client/SocialControls.h"

#include "content/screens/ScreenParts.h"

#include "game/Controls.h"
#include "game/GameArt.h"

#include "platform/Animation.h"
#include "platform/Button.h"
#include "platform/ClosedByBack.h"
#include "platform/HitBox.h"
#include "platform/SpriteRenderer.h"

namespace LettrixClient {

using namespace Platform;
namespace Art = LettrixGame::Art;
using LettrixScreens::AddLabel;
using LettrixScreens::AddPanel;
using LettrixScreens::Clip;

namespace {

constexpr float windowY = 2.3f;

GameObject& AddShade(GameObject& parent, std::string name, float z, Color color) {
    GameObject& shade = parent.CreateChild(std::move(name));
    shade.transform.localPosition = {menuCentreX, windowY, z};
    SpriteRenderer& dim = shade.AddComponent<SpriteRenderer>();
    dim.size = {40, 40};
    dim.color = color;
    shade.AddComponent<HitBox>(Vector2{40, 40});  // keeps touches off what lies behind
    return shade;
}

// The strip pops in, stays a while and goes.
GameObject& BuildMessageStrip(GameObject& parent) {
    GameObject& strip = parent.CreateChild("Message");
    strip.transform.localPosition = {menuCentreX, 6.1f, -9.5f};
    GameObject& bar = AddPanel(strip, "Bar", {0, 0, 0}, {5.9f, 0.8f}, Art::ink.WithAlpha(0.9f));
    TextLabel& text = AddLabel(strip, "Text", u"", 0.28f, {0, 0, -0.01f}, {5.6f, 0.7f}, Art::white, true);
    text.wraps = true;
    (void)bar;
    strip.AddComponent<Fade>();
    Animator& animator = strip.AddComponent<Animator>();
    animator.AddClip(
        Clip("Appear", 3.0f,
             {{"", AnimatedProperty::Alpha, {{0, 0, Ease::EaseOut}, {0.2f, 1}, {2.6f, 1, Ease::EaseInOut}, {3.0f, 0}}},
              {"", AnimatedProperty::Active, {{0, 1, Ease::Step}, {3.0f, 0}}}}));
    animator.defaultClip = "Appear";
    strip.SetActive(false);
    return strip;
}

// Full-screen paper with three tiles that pop in once; the load waits for that to finish.
GameObject& BuildLoadingScreen(World& world) {
    GameObject& screen = world.CreateObject("LoadingScreen");
    screen.transform.localPosition = {menuCentreX, windowY, -10};
    SpriteRenderer& paper = screen.AddComponent<SpriteRenderer>();
    paper.size = {40, 40};
    paper.color = Art::paper;
    screen.AddComponent<HitBox>(Vector2{40, 40});
    std::vector<AnimationTrack> tracks;
    const std::u16string letters = u"ИГРА";
    for (std::size_t k = 0; k < letters.size(); ++k) {
        const std::string name = "Tile" + std::to_string(k);
        GameObject& tile = AddPanel(screen, name, {-1.2f + 0.8f * static_cast<float>(k), 0.6f, -0.01f}, {0.7f, 0.7f},
                                    k % 2 == 0 ? Art::cream : Art::amber);
        AddLabel(tile, "Letter", std::u16string(1, letters[k]), 0.46f, {0, 0, -0.01f}, {0.6f, 0.6f}, Art::ink, true);
        const float start = 0.08f * static_cast<float>(k);
        tracks.push_back(
            {name, AnimatedProperty::Scale, {{0, 0, Ease::Step}, {start, 0.2f, Ease::EaseOut}, {start + 0.25f, 1}}});
    }
    AddLabel(screen, "Caption", u"Загрузка…", 0.36f, {0, -0.4f, -0.01f}, {4, 0.5f}, Art::tealDark, true);
    Animator& animator = screen.AddComponent<Animator>();
    animator.AddClip(Clip("Show", 0.5f, std::move(tracks)));
    animator.defaultClip = "Show";
    screen.SetActive(false);
    return screen;
}

GameObject& BuildInGameMenu(World& world, GameObject& parent) {
    GameObject& menu = AddWindow(parent, "InGameMenu", {menuCentreX, windowY, -8.5f}, {5.2f, 5.8f}, u"Меню");
    GameObject* self = &menu;
    World* w = &world;
    AddCloseButton(world, menu, u"Продолжить", {0, 1.35f, -0.01f}, {4.2f, 0.85f});
    AddClientButton(world, menu, "NewGame", u"Новая игра", {0, 0.35f, -0.01f}, {4.2f, 0.85f}, "AskNewGame");
    AddMenuButton(world, menu, "Rules", u"Правила", {0, -0.65f, -0.01f}, {4.2f, 0.85f}, [w, self] {
        w->SendMessage("Client", "DeactivateAllWindows");
        if (GameObject* help = w->Find("Help")) help->SetActive(true);
        (void)self;
    });
    AddClientButton(world, menu, "ToMenu", u"Выйти в меню", {0, -1.65f, -0.01f}, {4.2f, 0.85f}, "AskLeaveGame");
    return menu;
}

GameObject& BuildExitWindow(World& world, GameObject& parent) {
    GameObject& window = AddWindow(parent, "Exit", {menuCentreX, windowY, -8.5f}, {5.2f, 3.0f}, u"Выйти из игры?");
    AddClientButton(world, window, "Yes", u"Выйти", {-1.25f, -0.55f, -0.01f}, {2.2f, 0.8f}, "ExitGame");
    AddCloseButton(world, window, u"Остаться", {1.25f, -0.55f, -0.01f});
    return window;
}

// The offer of an offline game the app was closed in; the line under the title says which.
GameObject& BuildResumeWindow(World& world, GameObject& parent) {
    GameObject& window = AddWindow(parent, "ResumeWindow", {menuCentreX, windowY, -8.5f}, {5.4f, 3.6f},
                                   u"Продолжить партию?", u"Партия не окончена");
    AddClientButton(world, window, "ContinueGame", u"Продолжить", {-1.3f, -1.0f, -0.01f}, {2.3f, 0.8f},
                    "ContinueSavedGame");
    AddClientButton(world, window, "DropGame", u"Нет", {1.3f, -1.0f, -0.01f}, {2.3f, 0.8f}, "DropSavedGame");
    // The Back key only puts the offer away: the game stays kept for the next start.
    World* w = &world;
    GameObject* self = &window;
    window.AddComponent<ClosedByBack>().close = [w, self] {
        self->SetActive(false);
        if (GameObject* shade = w->Find("BlockRect")) shade->SetActive(false);
    };
    return window;
}

GameObject& BuildRateWindow(World& world, GameObject& parent) {
    GameObject& window = AddWindow(parent, "RateWindow", {menuCentreX, windowY, -8.5f}, {5.4f, 3.6f}, u"Нравится игра?",
                                   u"Оцените её в магазине приложений — это очень поможет.");
    World* w = &world;
    GameObject* self = &window;
    AddMenuButton(world, window, "Rate", u"Оценить", {-1.3f, -1.0f, -0.01f}, {2.3f, 0.8f}, [w, self] {
        w->SendMessage("Client", "Rate");
        self->SetActive(false);
        if (GameObject* shade = w->Find("BlockRect")) shade->SetActive(false);
    });
    AddCloseButton(world, window, u"Позже", {1.3f, -1.0f, -0.01f}, {2.3f, 0.8f});
    return window;
}

// A window with a text and one button that closes it (the Back key as well).
GameObject& BuildNotice(World& world, GameObject& parent, std::string name, std::u16string title, std::u16string text,
                        float z = -8.5f) {
    GameObject& window =
        AddWindow(parent, std::move(name), {menuCentreX, windowY, z}, {5.4f, 3.6f}, std::move(title), std::move(text));
    AddCloseButton(world, window, u"Понятно", {0, -1.05f, -0.01f});
    return window;
}

// One button of an action window; `decorate` adds what makes it usable or not.
struct Action {
    std::u16string caption;
    std::string operation;
    std::function<void(GameObject&)> decorate = {};
};

template <class Condition>
void Usable(GameObject& button) {
    button.AddComponent<Condition>();
}

// The answer closes its window (and the shade) besides sending the request.
void ClosesWindow(GameObject& button) {
    GameObject* window = button.Parent();
    GameObject* shade =
        window != nullptr && window->Parent() != nullptr ? window->Parent()->FindChild("BlockRect") : nullptr;
    if (auto* clicks = button.GetComponent<Button>())
        clicks->OnClick([window, shade] {
            if (window != nullptr) window->SetActive(false);
            if (shade != nullptr) shade->SetActive(false);
        });
}

// Hidden on the game screen: the refusal of an offer is for the friends list's row.
class HiddenOnGameScreen : public Component {
public:
    void OnEnable() override { Owner().SetActive(GetWorld().ActiveScene() != gameScene); }
};

// The person the window is about: picture, name, likes, experience and rank.
constexpr float personHeight = 1.45f;

void AddPerson(GameObject& window, float top, const std::string& nameLabel) {
    GameObject& person = window.CreateChild("Person");
    person.transform.localPosition = {0, top - personHeight / 2, -0.01f};
    GameObject& picture = person.CreateChild("Picture");
    picture.transform.localPosition = {-1.85f, 0, -0.01f};
    ProfilePicture& shown = picture.AddComponent<ProfilePicture>();
    shown.whose = ProfilePicture::Whose::Opponent;
    shown.size = {1.05f, 1.05f};
    auto& info = person.AddComponent<LettrixGame::DisplayOpponentInfo>();
    info.opponentName = &AddLabel(person, nameLabel, u"", 0.34f, {0.6f, 0.38f, -0.01f}, {3.4f, 0.45f}, Art::ink, true);
    info.opponentName->horizontalAlign = HorizontalAlign::Left;
    info.opponentRank = &AddLabel(person, "Rank", u"", 0.26f, {0.6f, -0.02f, -0.01f}, {3.4f, 0.36f}, Art::tealDark);
    info.opponentRank->horizontalAlign = HorizontalAlign::Left;
    AddLabel(person, "LikesTitle", u"лайки", 0.2f, {-0.35f, -0.5f, -0.01f}, {0.9f, 0.3f}, Color::Hex(0x5C5F73));
    info.opponentLikes = &AddLabel(person, "Likes", u"0", 0.26f, {0.35f, -0.5f, -0.01f}, {0.7f, 0.34f}, Art::ink, true);
    AddLabel(person, "ExpTitle", u"опыт", 0.2f, {1.1f, -0.5f, -0.01f}, {0.8f, 0.3f}, Color::Hex(0x5C5F73));
    info.opponentExp = &AddLabel(person, "Exp", u"0", 0.26f, {1.8f, -0.5f, -0.01f}, {0.8f, 0.34f}, Art::ink, true);
}

// What a window shows under its title: nothing, the person it is about (the current opponent,
// its name label so named), or one line of text in a label so named.
struct Header {
    enum class Kind { None, Person, Line } kind = Kind::None;
    std::string label = "Name";
    bool hasClose = true;  // without: the last action is what the Back key does
};
constexpr float lineHeight = 0.6f;

// Windows of the online flows.
GameObject& BuildActions(World& world, GameObject& parent, std::string name, std::u16string title,
                         std::initializer_list<Action> actions, const Header& header = {}) {
    const float extra = header.kind == Header::Kind::Person ? personHeight + 0.1f
                        : header.kind == Header::Kind::Line ? lineHeight
                                                            : 0.0f;
    const float height = 1.9f + extra + 0.95f * static_cast<float>(actions.size() - (header.hasClose ? 0 : 1));
    GameObject& window =
        AddWindow(parent, std::move(name), {menuCentreX, windowY, -8.5f}, {5.2f, height}, std::move(title));
    if (header.kind == Header::Kind::Person) AddPerson(window, height / 2 - 0.95f, header.label);
    if (header.kind == Header::Kind::Line)
        AddLabel(window, header.label, u"", 0.34f, {0, height / 2 - 1.2f, -0.01f}, {4.6f, 0.5f}, Art::tealDark, true);
    float y = height / 2 - 1.35f - extra;
    int k = 0;
    GameObject* last = nullptr;
    for (const Action& action : actions) {
        GameObject& button = AddClientButton(world, window, "Action" + std::to_string(k++), action.caption,
                                             {0, y, -0.01f}, {4.2f, 0.8f}, action.operation);
        if (action.decorate) action.decorate(button);
        last = &button;
        y -= 0.95f;
    }
    if (header.hasClose) AddCloseButton(world, window, u"Закрыть", {0, y, -0.01f}, {4.2f, 0.8f});
    else if (last != nullptr) ClosedByBackWith(window, *last);
    return window;
}

}  // namespace

void BuildSharedWindows(World& world, ClientLogic& client) {
    GameObject& windows = world.CreateObject("ActionWindows");
    client.actionWindows = windows;
    GameObject& shade = AddShade(windows, "BlockRect", -8.2f, Art::ink.WithAlpha(0.45f));
    shade.SetActive(false);
    client.blockRect = shade;
    client.inGameMenu = BuildInGameMenu(world, windows);
    client.exit = BuildExitWindow(world, windows);
    client.rateWindow = BuildRateWindow(world, windows);
    client.resumeWindow = BuildResumeWindow(world, windows);
    client.noConnect =
        BuildNotice(world, windows, "NoConnect", u"Нет связи", u"Сервер игры сейчас недоступен. Попробуйте позже.");
    // Shown again every frame while the connection is missing: the Back key passes it by, so that
    // the in-game menu (and the way back to the menu) can still be opened.
    if (auto* mark = client.noConnect->GetComponent<ClosedByBack>()) mark->SetEnabled(false);
    client.oldVersion = BuildNotice(world, windows, "OldVersion", u"Нужно обновление",
                                    u"Эта версия игры устарела. Обновите её в магазине приложений.");
    client.connectOtherDevice = BuildNotice(world, windows, "ConnectOtherDevice", u"Вход с другого устройства",
                                            u"Ваша учётная запись открыта на другом устройстве.");
    GameObject& invitation =
        BuildActions(world, windows, "PlayInviteWindow", u"Вас зовут играть",
                     {{u"Играть", "AcceptPlayWithFriend"}, {u"Отказаться", "DeclinePlayWithFriend"}},
                     // Put away unanswered, the invitation would hold back every later one.
                     {Header::Kind::Line, "InviterName", false});
    invitation.FindChild("InviterName")->AddComponent<SetUserName>();
    invitation.AddComponent<PlayInviteWindow>();
    client.playInviteWindow = invitation;
    client.friendActionsWindow = BuildActions(world, windows, "FriendActionsWindow", u"Друг",
                                              {{u"Позвать играть", "PlayWithFriend",
                                                [](GameObject& button) {
                                                    Usable<DeactivateButton>(button);
                                                    ClosesWindow(button);
                                                }},
                                               {u"Лайк", "AddLike", Usable<DisableIfHasLike>},
                                               {u"Удалить из друзей", "ShowRemoveFriend"}},
                                              {Header::Kind::Person});
    // The offer comes from the current opponent, whose picture and counters it shows.
    GameObject& offer =
        BuildActions(world, windows, "FriendInviteWindow", u"Предложение дружбы",
                     {{u"Принять", "AddFriend", ClosesWindow}, {u"Отклонить", "DontAddFriend", ClosesWindow}},
                     {Header::Kind::Person, "OffererName"});
    client.friendInviteWindow = offer;
    client.opponentActions = BuildActions(
        world, windows, "OpponentActions", u"Соперник",
        {{u"Дружить", "InviteFriend", Usable<DisableIfOppHasInvite>},
         {u"Не дружить", "DontAddFriend", [](GameObject& button) { button.AddComponent<HiddenOnGameScreen>(); }},
         {u"Лайк", "AddLike", Usable<DisableIfHasLike>}},
        {Header::Kind::Person});
    client.opponentFriendActions =
        BuildActions(world, windows, "OpponentFriendActions", u"Соперник — ваш друг",
                     {{u"Лайк", "AddLike", Usable<DisableIfHasLike>}, {u"Удалить из друзей", "RemoveFriend"}},
                     {Header::Kind::Person});
    GameObject& removal =
        AddWindow(windows, "RemoveFriend", {menuCentreX, windowY, -8.6f}, {5.2f, 3.0f}, u"Удалить из друзей?");
    GameObject* removalWindow = &removal;
    World* w = &world;
    AddMenuButton(world, removal, "Remove", u"Удалить", {-1.25f, -0.55f, -0.01f}, {2.2f, 0.8f}, [w, removalWindow] {
        removalWindow->SetActive(false);
        w->SendMessage("Client", "RemoveFriend");
    });
    AddCloseButton(world, removal, u"Оставить", {1.25f, -0.55f, -0.01f});
    client.removeFriend = removal;
    client.message = BuildMessageStrip(windows);

    GameObject& wait = BuildActions(world, *&world.CreateObject("WaitHolder"), "WaitWindow", u"Ищем соперника…",
                                    {{u"Отменить", "CancelWaitingForTable"}});
    client.waitWindow = wait;
    // Back while the search waits cancels it, as the window's own "Отменить" does.
    ClientLogic* controller = &client;
    wait.GetComponent<ClosedByBack>()->close = [controller] {
        controller->waitWindow.SetActive(false);
        controller->CancelWaitingForTable();
    };
    client.failWindow = BuildNotice(world, world.CreateObject("FailHolder"), "FailWindow", u"Не получилось",
                                    u"Попробуйте ещё раз чуть позже.");
    GameObject& noWord = AddWindow(world.CreateObject("NoWordHolder"), "NoWordWindow", {menuCentreX, windowY, -8.5f},
                                   {5.4f, 3.6f}, u"Нет такого слова",
                                   u"Этого слова нет в словаре игры. Попробуйте другое или предложите его.");
    AddClientButton(world, noWord, "SuggestWord", u"Предложить слово", {-1.2f, -1.05f, -0.01f}, {2.7f, 0.8f},
                    "SuggestWord", 0.28f);
    AddCloseButton(world, noWord, u"Понятно", {1.45f, -1.05f, -0.01f}, {2.0f, 0.8f});
    client.noWordWindow = noWord;
    client.loadingScreen = BuildLoadingScreen(world);
}

}  // namespace LettrixClient
