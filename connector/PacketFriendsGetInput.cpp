// The whole friends list.
#include "connector/PacketFriendsGetInput.h"

#include "engine/Lettrix.h"
#include "protocol/Codec.h"
#include "protocol/ProtocolLog.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace LettrixGame {
namespace {

// The list carries experience as a long; the client keeps its low 32 bits.
std::int32_t LowBits(std::int64_t exp) {
    // The mask keeps the low half and the last cast reinterprets it as signed: 4294967301 (2^32 +
    // 5) becomes 5, and 2147483648 becomes -2147483648.
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(exp & 0xFFFFFFFF));
}

}  // namespace

void PacketFriendsGetInput::get(ByteReader& reader) {
    Apply(DecodeBody<FriendsGetMessage>(reader, TextDecoding::Lenient));
}

// Builds the new list in a local vector before changing any Lettrix field, then recounts and
// finally moves the list into place.
void PacketFriendsGetInput::Apply(const FriendsGetMessage& message) {
    std::vector<FriendInfo> friends;
    friends.reserve(message.friends.size());
    for (const FriendEntry& entry : message.friends) {
        friends.emplace_back(entry.userID, entry.userName, static_cast<FriendInfo::Status>(entry.status),
                             entry.online == 1, LowBits(entry.exp), entry.likes, Lettrix::GetRank(entry.rankValue),
                             entry.avatarStatus);
    }
    ProtocolLog(LogLevel::Info, std::to_string(message.friends.size()));
    // The message replaces the whole list, so both totals start over; otherwise friends from the
    // previous list would be counted again.
    Lettrix::friendsCount = 0;
    Lettrix::hasInvites = false;
    for (const FriendEntry& entry : message.friends) {
        ProtocolTrace("online" + std::to_string(entry.online));
        if (entry.status == static_cast<std::int8_t>(FriendInfo::Status::YouInvitedByThisPerson))
            Lettrix::hasInvites = true;
        if (entry.status == static_cast<std::int8_t>(FriendInfo::Status::YouAreFriends)) Lettrix::friendsCount += 1;
        if (ProtocolTraceEnabled())
            ProtocolTrace(RemoteText(entry.userName) + " avatar " + std::to_string(entry.avatarStatus));
    }
    Lettrix::friendsInfo = std::move(friends);
    // Counts every entry whose status is not YouAreFriends: 5 entries with 3 friends log "Invites
    // 2". The size comes from the message because the local vector has been moved from.
    ProtocolLog(LogLevel::Info,
                "Invites " + std::to_string(static_cast<std::int64_t>(message.friends.size()) - Lettrix::friendsCount));
}

}  // namespace LettrixGame
