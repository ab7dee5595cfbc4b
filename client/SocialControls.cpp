/*
 * Ties the friend rows, name fields and buttons to the shared `Lettrix` state and to the object
 * named "Client", which receives their requests as messages. A row finds its number, copies that
 * friend into the opponent fields and only then sends its message, so later requests concern the
 * friend copied last. The `ButtonCondition` classes supply a test that runs when the button is
 * enabled, so a later change of state shows only at the next enabling;
 * `DisableIfInputFieldIsEmpty` compares on each update instead.
 */
#include "client/SocialControls.h"

#include "client/ClientLogic.h"

#include "engine/Lettrix.h"

#include "platform/Button.h"
#include "platform/GameObject.h"
#include "platform/SettingsStore.h"
#include "platform/TextField.h"
#include "platform/TextLabel.h"
#include "platform/World.h"

#include <charconv>

namespace LettrixClient {
namespace {

using LettrixGame::FriendInfo;
using LettrixGame::Lettrix;

// The row's index in the friends answer, read from the name of the row (this object or the
// nearest one above it named with a number).
std::optional<std::size_t> RowIndex(const Platform::GameObject& from) {
    for (const Platform::GameObject* object = &from; object != nullptr; object = object->Parent()) {
        std::size_t index = 0;
        const std::string& name = object->name;
        // The whole name has to be a number: "12" gives 12, while "12a" stops early and "Row"
        // fails, so both send the search on to the parent.
        const auto [end, error] = std::from_chars(name.data(), name.data() + name.size(), index);
        if (error == std::errc() && end == name.data() + name.size() && !name.empty()) return index;
    }
    return std::nullopt;
}

}  // namespace

void ShowFriendActions::ShowActions() {
    const std::optional<std::size_t> index = RowIndex(Owner());
    // The answer may have been reset or replaced since the row was made; index 3 in an answer of
    // three friends does nothing.
    if (!index || !Lettrix::friendsInfo || *index >= Lettrix::friendsInfo->size()) return;
    const FriendInfo& chosen = (*Lettrix::friendsInfo)[*index];
    Lettrix::opponentID = chosen.userID;
    Lettrix::opponentName = chosen.userName;
    Lettrix::opponentLikes = chosen.likes;
    Lettrix::opponentExp = chosen.exp;
    Lettrix::opponentAvatarStatus = chosen.avatarStatus;
    Lettrix::opponentRank = chosen.rank;
    Lettrix::isOpponentOnline = chosen.isOnline;
    // An offer made in the last game was to somebody else: this person's offer can be taken.
    Lettrix::opponentHasFriendInvite = false;
    GetWorld().SendMessage("Client", chosen.status == FriendInfo::Status::YouInvitedByThisPerson
                                         ? "ShowOpponentActions"
                                         : "ShowFriendActionsWindow");
}

void RemoveFriendScript::RemoveFriend() {
    const std::optional<std::size_t> index = Owner().Parent() != nullptr ? RowIndex(*Owner().Parent()) : std::nullopt;
    if (!index) return;
    // A std::any gives back only the exact type stored, hence the cast to the int32_t that
    // `RemoveFriendByNum` takes.
    GetWorld().SendMessage("Client", "RemoveFriendByNum", std::any(static_cast<int32_t>(*index)));
}

void SendPlayInvite::PlayWithFriend() {
    GetWorld().SendMessage("Client", "PlayWithFriend");
}

void PlayInviteWindow::Start() {
    client = GetWorld().Find("Client");
}

void SetUserName::OnEnable() {
    if (auto* label = Owner().GetComponent<Platform::TextLabel>())
        label->text = Lettrix::playInvite ? Lettrix::playInvite->userName : u"";
}

void SetName::OnEnable() {
    if (auto* field = Owner().GetComponent<Platform::TextField>())
        if (Lettrix::userName) field->SetText(*Lettrix::userName);
}

void SetName::SetNewName() {
    const auto* field = Owner().GetComponent<Platform::TextField>();
    if (field == nullptr) return;
    // Stored before the message, because `ChangeUserName` reads the new name from here.
    Lettrix::userName = field->Text();
    GetWorld().SendMessage("Client", "ChangeUserName");
}

Platform::Button* ButtonCondition::Target() {
    if (button == nullptr) button = Owner().GetComponent<Platform::Button>();
    return button;
}

void ButtonCondition::OnEnable() {
    if (Platform::Button* target = Target()) target->SetInteractable(IsUsable());
}

bool DeactivateButton::IsUsable() const {
    return Lettrix::isOpponentOnline;
}

bool DisableIfHasLike::IsUsable() const {
    // Outside the game scene `userHasLike` is ignored and the button stays usable.
    return !(GetWorld().ActiveScene() == gameScene && Lettrix::userHasLike);
}

bool DisableIfOppHasInvite::IsUsable() const {
    return !Lettrix::opponentHasFriendInvite;
}

bool EnableIfOnlineGame::IsUsable() const {
    return Lettrix::gameMode == LettrixGame::GameMode::Online;
}

void DisableIfHasPass::Enable() {
    const Platform::Services& services = GetWorld().GetServices();
    const bool hasMail = services.settings != nullptr && services.settings->HasKey("Mail");
    // The password may be in either store; the mail is looked for in the settings only.
    const bool hasPassword = (services.settings != nullptr && services.settings->HasKey("Password")) ||
                             (services.credentials != nullptr && services.credentials->Has("Password"));
    if (hasMail && hasPassword && obj != nullptr) obj->SetActive(false);
}

void DisableIfInputFieldIsEmpty::Start() {
    if (button == nullptr) button = Owner().GetComponent<Platform::Button>();
}

void DisableIfInputFieldIsEmpty::Update() {
    if (button == nullptr || inputField == nullptr) return;
    const bool isUsable = !inputField->Text().empty();
    // `isSet_` lets the first update write the state even if it already matches; afterwards only a
    // difference causes a write.
    if (isSet_ && button->IsInteractable() == isUsable) return;
    button->SetInteractable(isUsable);
    isSet_ = true;
}

}  // namespace LettrixClient
