// The friends screen and the account menus of "NewMenu", in the menu's world units; panels take
// the main menu's place under the player's card and bring it back with their "Назад".
#include "client/SocialMenus.h"

#include "client/ClientLogic.h"
#include "client/FriendsList.h"
#include "client/MenuParts.h"
#include "client/ProfilePictures.h"
#include "client/SocialControls.h"

#include "content/screens/ScreenParts.h"

#include "game/GameArt.h"

#include "engine/Lettrix.h"

#include "platform/Button.h"
#include "platform/HitBox.h"
#include "platform/SpriteRenderer.h"
#include "platform/TextField.h"

namespace LettrixClient {

using namespace Platform;
namespace Art = LettrixGame::Art;
using LettrixScreens::AddLabel;
using LettrixScreens::AddPanel;

namespace {

constexpr Color mutedInk = LettrixGame::Art::mutedInk;
constexpr float rowWidth = 5.6f, rowHeight = 0.88f;
// With rows 0.88 high, a step of 0.95 leaves a gap of 0.07 between neighbours.
constexpr int32_t rowStep = 95;  // hundredths of a unit
constexpr int32_t pageRows = 3;

GameObject& AddPanelTitle(GameObject& panel, std::u16string title) {
    return AddLabel(panel, "Title", std::move(title), 0.42f, {menuCentreX, 3.75f, 0}, {5.4f, 0.6f}, Art::ink, true)
        .Owner();
}

// A field with its caption above; `onChange` gets each new text.
TextField& AddField(GameObject& panel, const std::string& name, std::u16string caption, Vector3 at, float width,
                    std::u16string placeholder) {
    // An empty caption adds no label, as for the friend's mail field. Otherwise its centre is 0.45
    // above the field's: half the field's 0.6 plus half the caption's 0.3, so the two boxes just
    // touch.
    if (!caption.empty())
        AddLabel(panel, name + "Title", std::move(caption), 0.22f, {at.x, at.y + 0.45f, at.z}, {width, 0.3f}, mutedInk);
    GameObject& field = panel.CreateChild(name);
    field.transform.localPosition = at;
    SpriteRenderer& look = field.AddComponent<SpriteRenderer>(Art::PanelShape());
    look.size = {width, 0.6f};
    look.color = Art::white;
    field.AddComponent<HitBox>(Vector2{width, 0.6f});
    AddLabel(field, "Text", u"", 0.3f, {0, 0, -0.01f}, {width - 0.3f, 0.5f}, Art::ink);
    TextField& input = field.AddComponent<TextField>();
    input.characterLimit = 64;
    input.placeholder = std::move(placeholder);
    return input;
}

// "Назад": this panel goes and `backTo` (a panel found by name) comes.
void AddBack(World& world, GameObject& panel, Vector3 at, std::string backTo) {
    // The click handler outlives this call, so it captures pointers and owns its copy of the name.
    // The target is looked up at the click, which lets a panel lead to one that is built later;
    // hidden panels have to be findable for this, since they start inactive.
    World* w = &world;
    GameObject* self = &panel;
    GameObject& back = AddMenuButton(
        world, panel, panel.name + "Back", u"Назад", at, {4.8f, 0.8f},
        [w, self, backTo = std::move(backTo)] {
            self->SetActive(false);
            if (GameObject* other = w->Find(backTo)) other->SetActive(true);
        },
        0.32f);
    ClosedByBackWith(panel, back);
}

GameObject& AddSwitchButton(World& world, GameObject& panel, std::string name, std::u16string caption, float y,
                            std::string to) {
    World* w = &world;
    GameObject* self = &panel;
    return AddMenuButton(
        world, panel, std::move(name), std::move(caption), {menuCentreX, y, 0}, {4.8f, 0.8f},
        [w, self, to = std::move(to)] {
            self->SetActive(false);
            if (GameObject* other = w->Find(to)) other->SetActive(true);
        },
        0.32f);
}

// The display name: the field shows the current name, the button renames.
void AddNameChange(World& world, GameObject& panel, float y) {
    // The panel's name goes into the names of the field and button because LogMenu and LogOut both
    // carry this pair: "LogMenuNameField" and "LogOutNameField".
    TextField& field =
        AddField(panel, panel.name + "NameField", u"Имя в игре", {menuCentreX - 0.9f, y, 0}, 3.0f, u"Имя");
    field.characterLimit = 16;
    // `SetName` looks for the TextField on its own object, so it belongs on the field. The
    // button's click refers to this component, which has to exist as long as the button can be
    // pressed.
    SetName& naming = field.Owner().AddComponent<SetName>();
    GameObject& button = AddMenuButton(
        world, panel, panel.name + "Rename", u"Сменить", {menuCentreX + 1.6f, y, 0}, {1.6f, 0.7f},
        [&naming] { naming.SetNewName(); }, 0.28f);
    // `SetNewName` takes even an empty text; this guard is what keeps the button unusable while
    // the field is empty.
    DisableIfInputFieldIsEmpty& guard = button.AddComponent<DisableIfInputFieldIsEmpty>();
    guard.inputField = &field;
}

void SendText(World& world, TextField& field, std::string operation) {
    World* w = &world;
    // Each change sends the whole text, so the form's own button needs to carry none. The std::any
    // holds a std::u16string, and the receiving operation has to take exactly that type.
    field.OnChange([w, operation = std::move(operation)](const std::u16string& text) {
        w->SendMessage("Client", operation, std::any(text));
    });
}

}  // namespace

std::unique_ptr<GameObject> MakeFriendRow() {
    // "Row" is no number, so `RowIndex` finds nothing until the row or an object above it is named
    // with an index; a row renamed "2" stands for `friendsInfo[2]`.
    auto row = std::make_unique<GameObject>("Row");
    GameObject* self = row.get();
    row->AddComponent<HitBox>(Vector2{rowWidth, rowHeight});
    row->AddComponent<ShowFriendActions>();
    row->AddComponent<Button>().OnClick([self] {
        if (auto* actions = self->GetComponent<ShowFriendActions>()) actions->ShowActions();
    });
    // 0 the name, 1 the card, 2 the picture frame, 3 the removal, 4 the status, 5 the offer's marker.
    TextLabel& name = AddLabel(*row, "Name", u"", 0.3f, {-0.2f, 0.14f, -0.02f}, {3.3f, 0.4f}, Art::ink, true);
    // The label's box starts at -0.2 - 1.65 = -1.85, just right of the picture's disc, which ends
    // at -2.35 + 0.39 = -1.96.
    name.horizontalAlign = HorizontalAlign::Left;
    // Created second although it lies behind the name: the z offsets set the depth here. The order
    // of creation still matters, because the child numbers listed above follow from it.
    AddPanel(*row, "Card", {0, 0, 0}, {rowWidth, rowHeight}, Art::cream);
    GameObject& frame = row->CreateChild("Frame");
    frame.transform.localPosition = {-2.35f, 0, -0.01f};
    SpriteRenderer& ring = frame.AddComponent<SpriteRenderer>(Art::Disc());
    ring.size = {0.78f, 0.78f};
    ring.color = Art::tealDark;
    GameObject& picture = frame.CreateChild("Picture");
    picture.transform.localPosition = {0, 0, -0.01f};
    // The 0.68 picture over the 0.78 disc leaves a ring 0.05 wide.
    picture.AddComponent<ProfilePicture>().size = {0.68f, 0.68f};
    GameObject& remove = LettrixScreens::AddButton(*row, "Remove", u"×", {2.42f, 0, -0.03f}, {0.6f, 0.6f}, {}, 0.4f);
    remove.AddComponent<RemoveFriendScript>();
    GameObject* removal = &remove;
    remove.AddComponent<Button>().OnClick([removal] {
        if (auto* script = removal->GetComponent<RemoveFriendScript>()) script->RemoveFriend();
    });
    TextLabel& status = AddLabel(*row, "Status", u"", 0.22f, {-0.2f, -0.2f, -0.02f}, {3.3f, 0.3f}, Art::tealDark);
    status.horizontalAlign = HorizontalAlign::Left;
    GameObject& mark = AddPanel(*row, "OfferMark", {1.75f, 0, -0.02f}, {0.9f, 0.42f}, Color::Hex(0xE76F51));
    AddLabel(mark, "Text", u"новый", 0.2f, {0, 0, -0.01f}, {0.85f, 0.34f}, Art::white, true);
    mark.SetActive(false);
    return row;
}

// Everything here works through one `FriendsListScript`: the paging and mail buttons call it, and
// it holds pointers to the paging buttons and the mail field, which must live as long as it uses
// them.
GameObject& BuildFriendsPanel(World& world, GameObject& root) {
    GameObject& panel = root.CreateChild("FriendsPanel");
    AddPanelTitle(panel, u"Друзья");
    GameObject& list = panel.CreateChild("FriendsList");
    list.transform.localPosition = {menuCentreX, 3.0f, 0};
    FriendsListScript& script = list.AddComponent<FriendsListScript>();
    script.height = rowStep;
    script.visibleRows = pageRows;
    // The function itself is handed over, not a finished row, so the script can make a new row
    // whenever it needs one.
    script.userName = MakeFriendRow;
    FriendsListScript* scroller = &script;
    // The helper can capture by reference because it runs only inside this function; the click
    // handler it creates lives on and so copies the script pointer and the row count.
    const auto pageButton = [&](std::string name, float x, int32_t rows, int arrow) -> GameObject& {
        GameObject& button = AddMenuButton(
            world, panel, std::move(name), u"", {x, 3.75f, 0}, {0.7f, 0.55f},
            [scroller, rows] { scroller->ScrollBy(rows); }, 0.3f);
        GameObject& look = button.CreateChild("Arrow");
        look.transform.localPosition = {0, 0, -0.02f};
        SpriteRenderer& chevron = look.AddComponent<SpriteRenderer>(Art::Arrow(arrow));
        chevron.size = {0.34f, 0.34f};
        chevron.sortingOrder = 3;
        button.SetActive(false);
        return button;
    };
    // One press asks for a single row, not a page of three: from rows 0 to 2, down leads to 1 to
    // 3.
    script.upButton = &pageButton("FriendsUp", menuCentreX + 1.6f, -1, LettrixGame::CellArrow::FromBelow);
    script.downButton = &pageButton("FriendsDown", menuCentreX + 2.45f, 1, LettrixGame::CellArrow::FromAbove);
    TextField& mail = AddField(panel, "FriendMail", u"", {menuCentreX - 0.8f, 0.2f, 0}, 4.0f, u"E-mail друга");
    script.mailInput = &mail;
    GameObject& invite = AddMenuButton(
        world, panel, "InviteByMail", u"Позвать", {menuCentreX + 2.05f, 0.2f, 0}, {1.5f, 0.6f},
        [scroller] { scroller->InviteByMail(); }, 0.26f);
    // Only checks that there is some text, not that it has the form of an address.
    invite.AddComponent<DisableIfInputFieldIsEmpty>().inputField = &mail;
    AddBack(world, panel, {menuCentreX, -0.75f, 0}, "PlayOnlineMenu");
    panel.SetActive(false);
    return panel;
}

// LogMenu leads to LogInMenu and RegByMailMenu, which both return to it; LogMenu and LogOut return
// to MainMenu. The buttons search for these names, so renaming a panel means changing them too.
void BuildAccountPanels(World& world, GameObject& root, ClientLogic& client) {
    // Without an e-mail account: the name, signing in, registering.
    GameObject& account = root.CreateChild("LogMenu");
    AddPanelTitle(account, u"Учётная запись");
    AddNameChange(world, account, 2.75f);
    AddSwitchButton(world, account, "ToLogIn", u"Войти по почте", 1.65f, "LogInMenu");
    GameObject& toRegistration =
        AddSwitchButton(world, account, "ToRegistration", u"Регистрация", 0.7f, "RegByMailMenu");
    // Placed on the panel and not on the button it hides, so the check runs each time the panel is
    // enabled, even while the button is inactive. It never shows the button again.
    account.AddComponent<DisableIfHasPass>().obj = &toRegistration;
    AddBack(world, account, {menuCentreX, -0.25f, 0}, "MainMenu");
    account.SetActive(false);
    client.logMenu = account;

    // With one: the name and signing out.
    GameObject& signedIn = root.CreateChild("LogOut");
    AddPanelTitle(signedIn, u"Учётная запись");
    AddNameChange(world, signedIn, 2.75f);
    AddClientButton(world, signedIn, "LogOutAction", u"Выйти из учётной записи", {menuCentreX, 1.65f, 0}, {4.8f, 0.8f},
                    "LogOut", 0.3f);
    AddBack(world, signedIn, {menuCentreX, 0.7f, 0}, "MainMenu");
    signedIn.SetActive(false);
    client.logOut = signedIn;

    GameObject& logIn = root.CreateChild("LogInMenu");
    AddPanelTitle(logIn, u"Вход по почте");
    TextField& mail = AddField(logIn, "LogInMail", u"E-mail", {menuCentreX, 2.75f, 0}, 4.8f, u"name@example.ru");
    TextField& password = AddField(logIn, "LogInPassword", u"Пароль", {menuCentreX, 1.75f, 0}, 4.8f, u"Пароль");
    password.isPassword = true;
    SendText(world, mail, "SetMail");
    SendText(world, password, "SetPassword");
    AddClientButton(world, logIn, "LogInButton", u"Войти", {menuCentreX, 0.8f, 0}, {4.8f, 0.8f}, "LogIn", 0.32f);
    AddBack(world, logIn, {menuCentreX, -0.15f, 0}, "LogMenu");
    logIn.SetActive(false);
    client.logInMenu = logIn;

    GameObject& registration = root.CreateChild("RegByMailMenu");
    AddPanelTitle(registration, u"Регистрация");
    TextField& name = AddField(registration, "RegName", u"Имя в игре", {menuCentreX, 2.9f, 0}, 4.8f, u"Имя");
    name.characterLimit = 16;
    TextField& regMail =
        AddField(registration, "RegMail", u"E-mail", {menuCentreX, 2.05f, 0}, 4.8f, u"name@example.ru");
    TextField& regPassword = AddField(registration, "RegPassword", u"Пароль", {menuCentreX, 1.2f, 0}, 4.8f, u"Пароль");
    TextField& repeat =
        AddField(registration, "RegPasswordAgain", u"Пароль ещё раз", {menuCentreX, 0.35f, 0}, 4.8f, u"Пароль");
    regPassword.isPassword = true;
    repeat.isPassword = true;
    // Unlike the field from `AddNameChange`, this one has no `SetName`: it is not filled with the
    // current name, and its text goes out without `ChangeUserName`.
    SendText(world, name, "SetUserName");
    SendText(world, regMail, "SetMail");
    SendText(world, regPassword, "SetPassword");
    // The repeated password has its own operation, so the controller gets both entries; the form
    // itself does not compare them.
    SendText(world, repeat, "ConfirmPassword");
    AddClientButton(world, registration, "RegButton", u"Зарегистрироваться", {menuCentreX, -0.4f, 0}, {4.8f, 0.75f},
                    "RegByMail", 0.3f);
    AddBack(world, registration, {menuCentreX, -1.2f, 0}, "LogMenu");
    registration.SetActive(false);
    client.regByMailMenu = registration;
}

}  // namespace LettrixClient
