// The social side of the controller: the display name, the friends list request, friendship
// offers and their answers, removing friends, likes and invitations to play. Every request is
// about the current opponent (`opponentID`); the friends list copies the chosen friend there.
#include "client/ClientLogic.h"

#include "engine/Lettrix.h"
#include "engine/Utf.h"

#include "connector/PacketAddFriendWithMailOutput.h"
#include "connector/PacketAddLikeOutput.h"
#include "connector/PacketChangePlayerNameOutput.h"
#include "connector/PacketFriendsGetOutput.h"
#include "connector/PacketInviteFriendOutput.h"
#include "connector/PacketPlayWithFriendOutput.h"
#include "connector/PacketRemoveFriendOutput.h"
#include "connector/SocketConnector.h"

#include "platform/Log.h"
#include "platform/SettingsStore.h"

namespace LettrixClient {
namespace {

using LettrixGame::FriendInfo;
using LettrixGame::FriendInvite;
using LettrixGame::Lettrix;
using LettrixGame::PlayInvite;

constexpr std::uint8_t tableSize = 5;
constexpr std::int32_t acceptedTableType = 1;  // an accepted invitation always asks for this kind
constexpr const char* friendsListObject = "FriendsList";

}  // namespace

void ClientLogic::Send(const LettrixGame::PacketBaseOutput& request) {
    if (sConnector) sConnector->Send(request);
}

void ClientLogic::ChangeUserName() {
    const std::u16string name = Lettrix::userName.value_or(u"");
    Send(LettrixGame::PacketChangePlayerNameOutput(Lettrix::userID, name));
    if (Platform::SettingsStore* settings = GetWorld().GetServices().settings) settings->SetString("UserName", name);
}

void ClientLogic::FriendsGet() {
    Lettrix::friendsInfo.reset();  // the list waits for the server's fresh answer
    Send(LettrixGame::PacketFriendsGetOutput());
}

void ClientLogic::InviteFriend() {
    if (IsOnScreen(gameScene)) {
        Lettrix::opponentHasFriendInvite = true;
        if (Lettrix::isServerBot) ShowMessage(u"Предложение дружбы отправлено");
        Send(LettrixGame::PacketInviteFriendOutput(FriendInvite::Action::Invite));
        return;
    }
    // Elsewhere the chosen row's offer is accepted and the list is built again from the answer.
    DeactivateAllWindows();
    AddFriend();
    Platform::World& world = GetWorld();
    const bool hasList = world.Find(friendsListObject) != nullptr;
    if (hasList) world.SendMessage(friendsListObject, "ClearRows");
    Lettrix::friendsInfo.reset();
    if (hasList) world.SendMessage(friendsListObject, "CreateList");
    StartTask(AskFriendsSoon());
}

Platform::Task ClientLogic::AskFriendsSoon() {
    co_await Platform::WaitForSeconds{0.05};
    FriendsGet();
}

void ClientLogic::AddFriend() {
    Send(LettrixGame::PacketInviteFriendOutput(FriendInvite::Action::Accept));
    Lettrix::opponentIsFriend = true;
}

void ClientLogic::DontAddFriend() {
    Send(LettrixGame::PacketInviteFriendOutput(FriendInvite::Action::Decline));
}

void ClientLogic::InviteByMail(const std::u16string& mail) {
    Send(LettrixGame::PacketAddFriendWithMailOutput(mail));
}

void ClientLogic::InviteByMail() {
    Send(LettrixGame::PacketInviteFriendOutput(FriendInvite::Action::Invite));
}

void ClientLogic::RemoveFriend() {
    Platform::World& world = GetWorld();
    if (world.Find(friendsListObject) != nullptr)
        world.SendMessage(friendsListObject, "DeleteFriend", std::any(Lettrix::opponentID));
    Send(LettrixGame::PacketRemoveFriendOutput(Lettrix::opponentID));
    DeactivateAllWindows();
}

void ClientLogic::RemoveFriendByNum(int32_t index) {
    const std::vector<FriendInfo>* friends = Lettrix::friendsInfo ? &*Lettrix::friendsInfo : nullptr;
    if (friends == nullptr || index < 0 || static_cast<std::size_t>(index) >= friends->size()) {
        // A row from an answer that has since been replaced names nobody.
        Platform::Log::Warning("RemoveFriendByNum: no friend at " + std::to_string(index));
        return;
    }
    GetWorld().SendMessage(friendsListObject, "DeleteFriendByNum", std::any(index));
    removedFriendI = index;
    Send(LettrixGame::PacketRemoveFriendOutput((*friends)[static_cast<std::size_t>(index)].userID));
}

void ClientLogic::AddLike() {
    if (Lettrix::userHasLike) return;
    ShowMessage(Lettrix::opponentName.value_or(u"") + u" получит лайк");
    Platform::Log::Debug("LikeTo" + std::to_string(Lettrix::opponentID));
    Lettrix::opponentLikes += 1;
    if (IsOnScreen(gameScene)) Lettrix::userHasLike = true;  // one like per opponent per game
    // A computer opponent's like is counted on screen only.
    if (!Lettrix::isServerBot && Lettrix::opponentID > 0) Send(LettrixGame::PacketAddLikeOutput(Lettrix::opponentID));
}

void ClientLogic::PlayWithFriend() {
    ShowMessage(Lettrix::opponentName.value_or(u"") + u" получит предложение играть");
    Send(LettrixGame::PacketPlayWithFriendOutput(Lettrix::opponentID, PlayInvite::Action::Request, tableSize,
                                                 static_cast<std::uint8_t>(Lettrix::gameType)));
}

void ClientLogic::AcceptPlayWithFriend() {
    AnswerPlayInvite(PlayInvite::Action::Accept);
}

void ClientLogic::DeclinePlayWithFriend() {
    AnswerPlayInvite(PlayInvite::Action::Decline);
}

void ClientLogic::AnswerPlayInvite(PlayInvite::Action action) {
    playInviteWindow.SetActive(false);
    blockRect.SetActive(false);
    if (!Lettrix::playInvite) return;
    Send(LettrixGame::PacketPlayWithFriendOutput(Lettrix::playInvite->userID, action, tableSize,
                                                 static_cast<std::uint8_t>(acceptedTableType)));
    Lettrix::playInvite.reset();
}

}  // namespace LettrixClient
