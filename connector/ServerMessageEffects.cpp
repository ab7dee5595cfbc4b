// Dispatch of a decoded message to the decoder class that applies it.
#include "connector/ServerMessageEffects.h"

#include "connector/PacketAddLikeInput.h"
#include "connector/PacketAutoregInput.h"
#include "connector/PacketChangePlayerNameInput.h"
#include "connector/PacketCheckClientVersionInput.h"
#include "connector/PacketCheckProfileDataInput.h"
#include "connector/PacketCheckWordInput.h"
#include "connector/PacketConnectFromOtherDeviceInput.h"
#include "connector/PacketDeleteTableInput.h"
#include "connector/PacketEndGameInput.h"
#include "connector/PacketFindGameInput.h"
#include "connector/PacketFriendsGetInput.h"
#include "connector/PacketFullTableInfoInput.h"
#include "connector/PacketGetAvatarHashInput.h"
#include "connector/PacketGetMoveTimeInput.h"
#include "connector/PacketInviteFriendInput.h"
#include "connector/PacketNoRepeatGameInput.h"
#include "connector/PacketPingInput.h"
#include "connector/PacketPlayWithFriendInput.h"
#include "connector/PacketPlayerMoveInput.h"
#include "connector/PacketTableNotFoundInput.h"
#include "connector/PacketUserInfoInput.h"

#include "engine/Lettrix.h"

#include <variant>

namespace LettrixGame {
namespace {

// Routes a decoded message to the static Apply of its packet class, chosen by the type the variant
// currently holds. ApplyServerMessage visits the variant with Effects, which has no state and
// passes the message on by reference, and then clears the waiting flag. The calls are direct, so
// the effects run on the caller's thread and are finished when ApplyServerMessage returns.
struct Effects {
    // std::visit must be able to call Effects with each alternative of ServerMessage, so a message
    // type added to the variant does not compile until it has an overload here, unless it converts
    // to a type already listed.
    void operator()(const AddLikeMessage& message) const { PacketAddLikeInput::Apply(message); }
    void operator()(const AutoregMessage& message) const { PacketAutoregInput::Apply(message); }
    void operator()(const ChangePlayerNameMessage& message) const { PacketChangePlayerNameInput::Apply(message); }
    void operator()(const CheckClientVersionMessage& message) const { PacketCheckClientVersionInput::Apply(message); }
    void operator()(const CheckProfileDataMessage& message) const { PacketCheckProfileDataInput::Apply(message); }
    void operator()(const CheckWordMessage& message) const { PacketCheckWordInput::Apply(message); }
    void operator()(const ConnectFromOtherDeviceMessage& message) const {
        PacketConnectFromOtherDeviceInput::Apply(message);
    }
    void operator()(const DeleteTableMessage& message) const { PacketDeleteTableInput::Apply(message); }
    void operator()(const EndGameMessage& message) const { PacketEndGameInput::Apply(message); }
    void operator()(const FindGameMessage& message) const { PacketFindGameInput::Apply(message); }
    void operator()(const FriendsGetMessage& message) const { PacketFriendsGetInput::Apply(message); }
    void operator()(const FullTableInfoMessage& message) const { PacketFullTableInfoInput::Apply(message); }
    void operator()(const GetAvatarHashMessage& message) const { PacketGetAvatarHashInput::Apply(message); }
    void operator()(const GetMoveTimeMessage& message) const { PacketGetMoveTimeInput::Apply(message); }
    void operator()(const InviteFriendMessage& message) const { PacketInviteFriendInput::Apply(message); }
    void operator()(const NoRepeatGameMessage& message) const { PacketNoRepeatGameInput::Apply(message); }
    void operator()(const PingMessage& message) const { PacketPingInput::Apply(message); }
    void operator()(const PlayWithFriendMessage& message) const { PacketPlayWithFriendInput::Apply(message); }
    void operator()(const PlayerMoveMessage& message) const { PacketPlayerMoveInput::Apply(message); }
    void operator()(const TableNotFoundMessage& message) const { PacketTableNotFoundInput::Apply(message); }
    void operator()(const UserInfoMessage& message) const { PacketUserInfoInput::Apply(message); }
};

}  // namespace

void ApplyServerMessage(const ServerMessage& message) {
    // No packet id is read here, since the type already tells the messages apart: a
    // UserInfoMessage, for example, goes to PacketUserInfoInput::Apply, which fills in the user's
    // fields and sets isLoggedIn.
    std::visit(Effects{}, message);
    // Cleared after the effects, so an Apply that reads the flag still sees its earlier value, and
    // one that sets it is overridden. An exception from the visit skips this line and leaves the
    // flag as it was.
    Lettrix::isWaitingForAnswer = false;
}

}  // namespace LettrixGame
