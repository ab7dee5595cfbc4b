// The body of every server message (server to client), field by field in wire order. The
// server encodes through these with EncodeFrame; the client's Packet<Name>Input classes decode
// them and then apply their effects. Rows are as the server counts them (0 = top) and letters
// and kinds are raw: checking and converting them is the receiving side's job.
#pragma once
#include "protocol/FrameWriter.h"
#include "protocol/PacketTypeID.h"
#include "protocol/WireFields.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace LettrixGame {

struct BonusCell {
    std::int32_t row = 0;  // server row, 0 = top
    std::int32_t column = 0;
    std::int32_t kind = 0;  // 0..6
    bool operator==(const BonusCell&) const = default;
};
inline constexpr std::size_t bonusCellBytes = 12;
inline constexpr std::size_t letterBytes = 2;
inline constexpr std::size_t minStringBytes = 2;

struct AutoregMessage {
    static constexpr PacketTypeID id = PACKET_AUTOREG;
    static constexpr FrameDirection direction = FrameDirection::ServerMessage;
    std::int32_t userID = 0;
    std::vector<std::uint8_t> passwordHash;  // the credential digest's bytes (a byte count, then the bytes)
    std::u16string login;
    static void Fields(auto& body, auto& io) {
        io.Int(body.userID);
        io.BytesWithByteCount(body.passwordHash);
        io.String(body.login);
    }
    bool operator==(const AutoregMessage&) const = default;
};

struct FindGameMessage {
    static constexpr PacketTypeID id = PACKET_FIND_GAME;
    static constexpr FrameDirection direction = FrameDirection::ServerMessage;
    std::int32_t tableID = 0;
    std::u16string opponentName;
    std::int32_t boardSize = 5;
    std::vector<char16_t> letters;  // n by n, from the bottom row up: y outer, x inner
    std::vector<BonusCell> bonuses;
    std::uint8_t cheyHod = 0;     // 1 the opponent moves first
    std::int32_t opponentID = 0;  // negative for a computer player run by the server
    std::uint8_t like = 1;        // 0 = the user has already given this opponent a like
    std::int32_t opponentAvatarStatus = 0;
    std::int32_t opponentExp = 0;
    std::int32_t opponentLikes = 0;
    std::int32_t opponentRankValue = 0;
    static void Fields(auto& body, auto& io) {
        io.Int(body.tableID);
        io.String(body.opponentName);
        io.Int(body.boardSize);
        io.Items(body.letters, BoardCells(body.boardSize), letterBytes);
        for (auto& letter : body.letters) io.Letter(letter);
        io.Count(body.bonuses, bonusCellBytes);
        for (auto& bonus : body.bonuses) {
            io.Int(bonus.row);
            io.Int(bonus.column);
            io.Int(bonus.kind);
        }
        io.Byte(body.cheyHod);
        io.Int(body.opponentID);
        io.Byte(body.like);
        io.Int(body.opponentAvatarStatus);
        io.Int(body.opponentExp);
        io.Int(body.opponentLikes);
        io.Int(body.opponentRankValue);
    }
    bool operator==(const FindGameMessage&) const = default;
};

struct UserInfoMessage {
    static constexpr PacketTypeID id = PACKET_USER_INFO;
    static constexpr FrameDirection direction = FrameDirection::ServerMessage;
    std::int32_t userID = 0;
    std::int32_t exp = 0;
    std::u16string name;
    std::int32_t likes = 0;
    std::int32_t avatarStatus = 0;
    std::int32_t rankValue = 0;
    static void Fields(auto& body, auto& io) {
        io.Int(body.userID);
        io.Int(body.exp);
        io.String(body.name);
        io.Int(body.likes);
        io.Int(body.avatarStatus);
        io.Int(body.rankValue);
    }
    bool operator==(const UserInfoMessage&) const = default;
};

struct TableNotFoundMessage {
    static constexpr PacketTypeID id = PACKET_TABLE_NOT_FOUND;
    static constexpr FrameDirection direction = FrameDirection::ServerMessage;
    static void Fields(auto&, auto&) {}
    bool operator==(const TableNotFoundMessage&) const = default;
};

// PACKET_MOVE from the server, decoded by PacketPlayerMoveInput.
struct PlayerMoveMessage {
    static constexpr PacketTypeID id = PACKET_MOVE;
    static constexpr FrameDirection direction = FrameDirection::ServerMessage;
    std::int32_t mover = 0;   // 1 the recipient's opponent moved, else the recipient's own move
    std::int32_t row = 0;     // server row, -1 for a skip
    std::int32_t column = 0;  // -1 for a skip
    std::u16string word;
    char16_t c = u' ';
    std::int32_t score = 0;        // not used by the client
    std::uint8_t bonusKind = 255;  // not used by the client
    static void Fields(auto& body, auto& io) {
        io.Int(body.mover);
        io.Int(body.row);
        io.Int(body.column);
        io.String(body.word);
        io.Letter(body.c);
        io.Int(body.score);
        io.Byte(body.bonusKind);
    }
    bool operator==(const PlayerMoveMessage&) const = default;
};

struct CheckProfileDataMessage {
    static constexpr PacketTypeID id = PACKET_CHECK_PROFILE_DATA;
    static constexpr FrameDirection direction = FrameDirection::ServerMessage;
    std::uint8_t result = 0;  // 1 nothing happened; anything else a rejection
    static void Fields(auto& body, auto& io) { io.Byte(body.result); }
    bool operator==(const CheckProfileDataMessage&) const = default;
};

struct ChangePlayerNameMessage {
    static constexpr PacketTypeID id = PACKET_CHANGE_PLAYER_NAME;
    static constexpr FrameDirection direction = FrameDirection::ServerMessage;
    std::uint8_t result = 0;  // 1 changed
    std::int32_t userID = 0;  // on the wire only when result is 1
    static void Fields(auto& body, auto& io) {
        io.Byte(body.result);
        if (body.result == 1) io.Int(body.userID);
    }
    bool operator==(const ChangePlayerNameMessage&) const = default;
};

struct EndGameMessage {
    static constexpr PacketTypeID id = PACKET_END_GAME;
    static constexpr FrameDirection direction = FrameDirection::ServerMessage;
    std::int32_t result = 0;  // 1 won, 0 lost, -1 draw
    std::int32_t exp = 0;     // not used by the client
    static void Fields(auto& body, auto& io) {
        io.Int(body.result);
        io.Int(body.exp);
    }
    bool operator==(const EndGameMessage&) const = default;
};

struct NoRepeatGameMessage {
    static constexpr PacketTypeID id = PACKET_NO_REPEAT_GAME;
    static constexpr FrameDirection direction = FrameDirection::ServerMessage;
    static void Fields(auto&, auto&) {}
    bool operator==(const NoRepeatGameMessage&) const = default;
};

struct GetAvatarHashMessage {
    static constexpr PacketTypeID id = PACKET_GET_AVATAR_HASH;
    static constexpr FrameDirection direction = FrameDirection::ServerMessage;
    std::int64_t avatarHash = 0;  // the number of the next picture upload
    static void Fields(auto& body, auto& io) { io.Long(body.avatarHash); }
    bool operator==(const GetAvatarHashMessage&) const = default;
};

struct InviteFriendMessage {
    static constexpr PacketTypeID id = PACKET_INVITE_FRIEND;
    static constexpr FrameDirection direction = FrameDirection::ServerMessage;
    std::int32_t userID = 0;
    std::int8_t status = 1;       // FriendInvite::Status
    std::uint8_t friendFlag = 2;  // 1 now a friend, 0 not, any other value leaves the flag alone
    std::u16string userName;
    static void Fields(auto& body, auto& io) {
        io.Int(body.userID);
        io.SignedByte(body.status);
        io.Byte(body.friendFlag);
        io.String(body.userName);
    }
    bool operator==(const InviteFriendMessage&) const = default;
};

struct FriendEntry {
    std::uint8_t online = 0;  // 1 online
    std::int8_t status = 4;   // FriendInfo::Status: 3 offers the user friendship, 4 friends
    std::int32_t userID = 0;
    std::int64_t exp = 0;  // only the low 32 bits are used
    std::u16string userName;
    std::int32_t likes = 0;
    std::int32_t avatarStatus = 0;
    std::int32_t rankValue = 0;
    bool operator==(const FriendEntry&) const = default;
};
inline constexpr std::size_t friendEntryMinBytes = 1 + 1 + 4 + 8 + minStringBytes + 4 + 4 + 4;

struct FriendsGetMessage {
    static constexpr PacketTypeID id = PACKET_FRIENDS_GET;
    static constexpr FrameDirection direction = FrameDirection::ServerMessage;
    std::vector<FriendEntry> friends;
    static void Fields(auto& body, auto& io) {
        io.Count(body.friends, friendEntryMinBytes);
        for (auto& entry : body.friends) {
            io.Byte(entry.online);
            io.SignedByte(entry.status);
            io.Int(entry.userID);
            io.Long(entry.exp);
            io.String(entry.userName);
            io.Int(entry.likes);
            io.Int(entry.avatarStatus);
            io.Int(entry.rankValue);
        }
    }
    bool operator==(const FriendsGetMessage&) const = default;
};

struct PlayWithFriendMessage {
    static constexpr PacketTypeID id = PACKET_PLAY_WITH_FRIEND;
    static constexpr FrameDirection direction = FrameDirection::ServerMessage;
    std::int32_t userID = 0;
    std::uint8_t action = 3;  // PlayInvite::Action
    std::u16string userName;
    static void Fields(auto& body, auto& io) {
        io.Int(body.userID);
        io.Byte(body.action);
        io.String(body.userName);
    }
    bool operator==(const PlayWithFriendMessage&) const = default;
};

struct FullTableInfoMessage {
    static constexpr PacketTypeID id = PACKET_FULL_TABLE_INFO;
    static constexpr FrameDirection direction = FrameDirection::ServerMessage;
    std::int32_t scores = 0;
    std::int32_t opponentScores = 0;
    std::u16string opponentName;
    std::int32_t opponentExp = 0;
    std::int32_t opponentLikes = 0;
    std::uint8_t like = 0;  // 1 = the user has already given this opponent a like
    std::int32_t boardSize = 5;
    std::vector<char16_t> letters;      // n by n, from the top row down: r outer, x inner
    std::vector<BonusCell> bonuses;     // the bonus cells still unused
    std::uint8_t cheyHod = 0;           // 1 the opponent's move
    std::vector<std::u16string> words;  // every turn after the start word, in the order played
    static void Fields(auto& body, auto& io) {
        io.Int(body.scores);
        io.Int(body.opponentScores);
        io.String(body.opponentName);
        io.Int(body.opponentExp);
        io.Int(body.opponentLikes);
        io.Byte(body.like);
        io.Int(body.boardSize);
        io.Items(body.letters, BoardCells(body.boardSize), letterBytes);
        for (auto& letter : body.letters) io.Letter(letter);
        io.Count(body.bonuses, bonusCellBytes);
        for (auto& bonus : body.bonuses) {
            io.Int(bonus.row);
            io.Int(bonus.column);
            io.Int(bonus.kind);
        }
        io.Byte(body.cheyHod);
        io.Count(body.words, minStringBytes);
        for (auto& word : body.words) io.String(word);
    }
    bool operator==(const FullTableInfoMessage&) const = default;
};

struct GetMoveTimeMessage {
    static constexpr PacketTypeID id = PACKET_GET_MOVE_TIME;
    static constexpr FrameDirection direction = FrameDirection::ServerMessage;
    std::int64_t elapsedMs = 0;  // already spent in the current move
    static void Fields(auto& body, auto& io) { io.Long(body.elapsedMs); }
    bool operator==(const GetMoveTimeMessage&) const = default;
};

struct AddLikeMessage {
    static constexpr PacketTypeID id = PACKET_ADD_LIKE;
    static constexpr FrameDirection direction = FrameDirection::ServerMessage;
    std::int32_t value = 0;  // the user's own like count, or negative: the like was refused
    static void Fields(auto& body, auto& io) { io.Int(body.value); }
    bool operator==(const AddLikeMessage&) const = default;
};

struct DeleteTableMessage {
    static constexpr PacketTypeID id = PACKET_DELETE_TABLE;
    static constexpr FrameDirection direction = FrameDirection::ServerMessage;
    std::int32_t tableID = 0;
    static void Fields(auto& body, auto& io) { io.Int(body.tableID); }
    bool operator==(const DeleteTableMessage&) const = default;
};

struct PingMessage {
    static constexpr PacketTypeID id = PACKET_PING;
    static constexpr FrameDirection direction = FrameDirection::ServerMessage;
    static void Fields(auto&, auto&) {}
    bool operator==(const PingMessage&) const = default;
};

struct CheckWordMessage {
    static constexpr PacketTypeID id = PACKET_CHECK_WORD;
    static constexpr FrameDirection direction = FrameDirection::ServerMessage;
    std::uint8_t reason = 0;  // logged by the client, otherwise ignored
    static void Fields(auto& body, auto& io) { io.Byte(body.reason); }
    bool operator==(const CheckWordMessage&) const = default;
};

struct CheckClientVersionMessage {
    static constexpr PacketTypeID id = PACKET_CHECK_CLIENT_VERSION;
    static constexpr FrameDirection direction = FrameDirection::ServerMessage;
    std::uint8_t verdict = 0;  // 0 accepted, anything else too old
    static void Fields(auto& body, auto& io) { io.Byte(body.verdict); }
    bool operator==(const CheckClientVersionMessage&) const = default;
};

struct ConnectFromOtherDeviceMessage {
    static constexpr PacketTypeID id = PACKET_CONNECT_FROM_OTHER_DEVICE;
    static constexpr FrameDirection direction = FrameDirection::ServerMessage;
    static void Fields(auto&, auto&) {}
    bool operator==(const ConnectFromOtherDeviceMessage&) const = default;
};

}  // namespace LettrixGame
