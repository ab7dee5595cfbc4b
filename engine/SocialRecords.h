// The social records the server's messages create: friends, friendship events, invitations to play.
#pragma once
#include <cstdint>
#include <string>

namespace LettrixGame {

// A profile picture's state as the server sends it (the record's playerAvatarStatus and
// opponentAvatarStatus, a friend's avatarStatus).
namespace AvatarStatus {
inline constexpr int32_t None = 0;       // no picture on the server
inline constexpr int32_t Available = 2;  // a picture can be downloaded
inline constexpr int32_t Hidden = 3;     // hidden by an operator: only its owner gets it, shown tinted
}  // namespace AvatarStatus

struct FriendInfo {
    // Note the spelling "YouInvitationWasDeclined"; FriendInvite's code reads "Your...". Both are fixed names.
    enum class Status : int8_t {
        OK = 1,
        YouInviteThisPerson = 2,
        YouInvitedByThisPerson = 3,
        YouAreFriends = 4,
        YouDeclineInvitation = 5,
        YouInvitationWasDeclined = 6,
        Error = -1,
    };

    FriendInfo() = default;
    FriendInfo(int32_t userID, std::u16string userName, Status status, bool isOnline, int32_t exp, int32_t likes,
               std::u16string rank, int32_t avatarStatus)
        : userID(userID),
          userName(std::move(userName)),
          status(status),
          isOnline(isOnline),
          exp(exp),
          likes(likes),
          rank(std::move(rank)),
          avatarStatus(avatarStatus) {}

    int32_t userID = 0;
    std::u16string userName;
    Status status = Status::OK;
    bool isOnline = false;
    int32_t exp = 0;
    int32_t likes = 0;
    std::u16string rank;
    int32_t avatarStatus = AvatarStatus::None;
    bool operator==(const FriendInfo&) const = default;
};

struct FriendInvite {
    enum class Status : int8_t {
        OK = 1,
        YouInviteThisPerson = 2,
        YouInvitedByThisPerson = 3,
        YouAreFriends = 4,
        YouDeclineInvitation = 5,
        YourInvitationWasDeclined = 6,
        Error = -1,
    };
    // The code of a friendship request.
    enum class Action : uint8_t { Invite = 0, Accept = 1, Decline = 2 };

    int32_t userID = 0;
    std::u16string userName;
    Status status = Status::OK;
    bool operator==(const FriendInvite&) const = default;
};

struct PlayInvite {
    enum class Action : uint8_t {
        InGame = 0,  // the invited friend is already playing online
        Accept = 1,
        Decline = 2,
        Request = 3,  // someone invites the user
        Offline = 4,  // the invited friend is not connected
        None = 5,     // the request has been shown
    };

    int32_t userID = 0;
    std::u16string userName;
    Action action = Action::None;
    bool operator==(const PlayInvite&) const = default;
};

}  // namespace LettrixGame
