// The body of every request (client to server), field by field in wire order. The client's
// Packet<Name>Output classes encode through these; the server decodes them with DecodeRequest.
// A body holds the values exactly as they travel (a move's row already counted from the top).
#pragma once
#include "protocol/FrameWriter.h"
#include "protocol/PacketTypeID.h"

#include <cstdint>
#include <string>

namespace LettrixGame {

// The body is 6 bytes plus the language: four for the int and two for the string's length, so a
// two-letter ASCII code makes 8. The server logs a clientKind other than 3 but still goes on to
// register, and keeps at most 16 UTF-16 units of lang.
struct AutoregRequest {
    static constexpr PacketTypeID id = PACKET_AUTOREG;
    static constexpr FrameDirection direction = FrameDirection::Request;
    std::int32_t clientKind = 3;  // always 3; its meaning belongs to the server
    std::u16string lang;
    // The auto parameters let one list serve a body being sized, written or read. The order of the
    // calls is the wire format, so swapping two of them breaks every peer that keeps the old
    // order.
    static void Fields(auto& body, auto& io) {
        io.Int(body.clientKind);
        io.String(body.lang);
    }
    bool operator==(const AutoregRequest&) const = default;
};

// Two bytes on the wire; the defaults describe a 5 by 5 board with bonus cells.
struct FindGameRequest {
    static constexpr PacketTypeID id = PACKET_FIND_GAME;
    static constexpr FrameDirection direction = FrameDirection::Request;
    std::uint8_t tableSize = 5;
    std::uint8_t tableType = 1;  // 1 board with bonus cells, 2 without
    static void Fields(auto& body, auto& io) {
        io.Byte(body.tableSize);
        io.Byte(body.tableType);
    }
    bool operator==(const FindGameRequest&) const = default;
};

// The fixed fields take 18 bytes with the word's length prefix; a five-letter Cyrillic word adds
// 10, for 28. A skip still sends all the fields, with -1 in row and column.
struct PlayerMoveRequest {
    static constexpr PacketTypeID id = PACKET_MOVE;
    static constexpr FrameDirection direction = FrameDirection::Request;
    std::int32_t row = 0;     // counted from the top; -1 for a skip
    std::int32_t column = 0;  // -1 for a skip
    // Travels as one 16-bit unit; the default is a space, not a zero.
    char16_t c = u' ';
    std::u16string word;
    std::uint8_t isBot = 0;    // 1 when the opponent is a computer player run by the server
    std::uint8_t cheyHod = 0;  // 0 the sender's own move, 1 a move computed for the server's computer player
    std::int32_t tableID = 0;
    static void Fields(auto& body, auto& io) {
        io.Int(body.row);
        io.Int(body.column);
        io.Letter(body.c);
        io.String(body.word);
        io.Byte(body.isBot);
        io.Byte(body.cheyHod);
        io.Int(body.tableID);
    }
    bool operator==(const PlayerMoveRequest&) const = default;
};

// passwordHash holds the device token in hexadecimal. The server parses it, hashes it and compares
// the result with the hash stored for userID; login is sent but takes no part in that check.
struct AuthByHashRequest {
    static constexpr PacketTypeID id = PACKET_AUTH_BY_HASH;
    static constexpr FrameDirection direction = FrameDirection::Request;
    std::u16string passwordHash;
    std::int32_t userID = 0;
    std::u16string login;
    static void Fields(auto& body, auto& io) {
        io.String(body.passwordHash);
        io.Int(body.userID);
        io.String(body.login);
    }
    bool operator==(const AuthByHashRequest&) const = default;
};

// Sent under PACKET_AUTH_BY_PASS by PacketAuthByMailOutput.
struct AuthByMailRequest {
    static constexpr PacketTypeID id = PACKET_AUTH_BY_PASS;
    static constexpr FrameDirection direction = FrameDirection::Request;
    // The server normalises it before the lookup and rejects it outside 3 to 254 bytes.
    std::u16string mail;
    // The password itself, not a hash; the server takes 1 to 128 bytes of UTF-8 and does the
    // hashing on its own pool.
    std::u16string password;
    // A value other than 1 is logged by the server and the sign-in goes on.
    std::uint8_t profileType = 1;
    static void Fields(auto& body, auto& io) {
        io.String(body.mail);
        io.String(body.password);
        io.Byte(body.profileType);
    }
    bool operator==(const AuthByMailRequest&) const = default;
};

// userID must be the account signed in on the connection; a different id is counted as refused and
// the name stays.
struct ChangePlayerNameRequest {
    static constexpr PacketTypeID id = PACKET_CHANGE_PLAYER_NAME;
    static constexpr FrameDirection direction = FrameDirection::Request;
    std::int32_t userID = 0;
    std::u16string login;  // the new display name
    static void Fields(auto& body, auto& io) {
        io.Int(body.userID);
        io.String(body.login);
    }
    bool operator==(const ChangePlayerNameRequest&) const = default;
};

// Attaches an address and a password to the account already signed in. The four strings have a
// length prefix each, so the body is 8 bytes even when they are empty.
struct RegByMailRequest {
    static constexpr PacketTypeID id = PACKET_REG_BY_MAIL;
    static constexpr FrameDirection direction = FrameDirection::Request;
    std::u16string name;
    std::u16string mail;
    // The device token in hexadecimal, as in AuthByHashRequest::passwordHash; it shows that the
    // sender holds the account.
    std::u16string oldPass;
    // The new password in plain text: 6 to 128 bytes as UTF-8, or the server answers with result
    // 3.
    std::u16string newPass;
    static void Fields(auto& body, auto& io) {
        io.String(body.name);
        io.String(body.mail);
        io.String(body.oldPass);
        io.String(body.newPass);
    }
    bool operator==(const RegByMailRequest&) const = default;
};

struct UserFoldRequest {
    static constexpr PacketTypeID id = PACKET_USER_FOLD;
    static constexpr FrameDirection direction = FrameDirection::Request;
    std::uint8_t isServerBot = 0;
    std::uint8_t cheyHod = 0;  // always 0
    std::int32_t tableID = 0;
    static void Fields(auto& body, auto& io) {
        io.Byte(body.isServerBot);
        io.Byte(body.cheyHod);
        io.Int(body.tableID);
    }
    bool operator==(const UserFoldRequest&) const = default;
};

// Nothing to send: the server knows the account from the connection. Its answer carries an upload
// token of 64 bits rather than a hash.
struct GetAvatarHashRequest {
    static constexpr PacketTypeID id = PACKET_GET_AVATAR_HASH;
    static constexpr FrameDirection direction = FrameDirection::Request;
    static void Fields(auto&, auto&) {}
    bool operator==(const GetAvatarHashRequest&) const = default;
};

// Five bytes. The action has no range check at this level, so any byte decodes and the receiver
// must handle values past 2.
struct InviteFriendRequest {
    static constexpr PacketTypeID id = PACKET_INVITE_FRIEND;
    static constexpr FrameDirection direction = FrameDirection::Request;
    std::int32_t opponentID = 0;
    std::uint8_t action = 0;  // FriendInvite::Action: 0 Invite, 1 Accept, 2 Decline
    static void Fields(auto& body, auto& io) {
        io.Int(body.opponentID);
        io.Byte(body.action);
    }
    bool operator==(const InviteFriendRequest&) const = default;
};

// One byte whose default, 0, is neither answer, so the sender has to set it.
struct UserWantRevengeRequest {
    static constexpr PacketTypeID id = PACKET_USER_WANT_REVENGE;
    static constexpr FrameDirection direction = FrameDirection::Request;
    std::uint8_t answer = 0;  // 5 asks for a rematch at the same table, 4 declines one
    static void Fields(auto& body, auto& io) { io.Byte(body.answer); }
    bool operator==(const UserWantRevengeRequest&) const = default;
};

// Empty body: it sizes to 0 bytes and the packet id is the whole request.
struct FriendsGetRequest {
    static constexpr PacketTypeID id = PACKET_FRIENDS_GET;
    static constexpr FrameDirection direction = FrameDirection::Request;
    static void Fields(auto&, auto&) {}
    bool operator==(const FriendsGetRequest&) const = default;
};

// Seven bytes. An answer carries tableSize and tableType too, since the layout does not depend on
// action.
struct PlayWithFriendRequest {
    static constexpr PacketTypeID id = PACKET_PLAY_WITH_FRIEND;
    static constexpr FrameDirection direction = FrameDirection::Request;
    std::int32_t friendID = 0;
    std::uint8_t action = 0;  // PlayInvite::Action: 3 a request to play, 1 or 2 an answer
    std::uint8_t tableSize = 5;
    std::uint8_t tableType = 1;
    static void Fields(auto& body, auto& io) {
        io.Int(body.friendID);
        io.Byte(body.action);
        io.Byte(body.tableSize);
        io.Byte(body.tableType);
    }
    bool operator==(const PlayWithFriendRequest&) const = default;
};

// Eight bytes, user first; both are plain ints, so a swap would decode without an error.
struct TableReconnectRequest {
    static constexpr PacketTypeID id = PACKET_TABLE_RECONNECT;
    static constexpr FrameDirection direction = FrameDirection::Request;
    std::int32_t userID = 0;
    std::int32_t tableID = 0;
    static void Fields(auto& body, auto& io) {
        io.Int(body.userID);
        io.Int(body.tableID);
    }
    bool operator==(const TableReconnectRequest&) const = default;
};

// PacketDeleteRequestOutput's body: it withdraws a table search.
struct DeleteRequestRequest {
    static constexpr PacketTypeID id = PACKET_DELETE_REQUEST;
    static constexpr FrameDirection direction = FrameDirection::Request;
    // 1 travels as 01 00 00 00, where Int would write 00 00 00 01.
    std::int32_t userID = 0;
    // The one integer of the protocol in little-endian order; peers rely on it.
    static void Fields(auto& body, auto& io) { io.IntLittleEndian(body.userID); }
    bool operator==(const DeleteRequestRequest&) const = default;
};

// The table alone, four bytes in the usual order, unlike DeleteRequestRequest.
struct GetMoveTimeRequest {
    static constexpr PacketTypeID id = PACKET_GET_MOVE_TIME;
    static constexpr FrameDirection direction = FrameDirection::Request;
    std::int32_t tableID = 0;
    static void Fields(auto& body, auto& io) { io.Int(body.tableID); }
    bool operator==(const GetMoveTimeRequest&) const = default;
};

struct AddLikeRequest {
    static constexpr PacketTypeID id = PACKET_ADD_LIKE;
    static constexpr FrameDirection direction = FrameDirection::Request;
    std::int32_t userID = 0;  // the liked opponent
    static void Fields(auto& body, auto& io) { io.Int(body.userID); }
    bool operator==(const AddLikeRequest&) const = default;
};

// Accounts::On sends no reply: an unsuitable word, or one past 20 in 24 hours, is dropped
// silently.
struct AddNewWordRequest {
    static constexpr PacketTypeID id = PACKET_ADD_NEW_WORD;
    static constexpr FrameDirection direction = FrameDirection::Request;
    std::u16string word;
    static void Fields(auto& body, auto& io) { io.String(body.word); }
    bool operator==(const AddNewWordRequest&) const = default;
};

struct PingRequest {
    static constexpr PacketTypeID id = PACKET_PING;
    static constexpr FrameDirection direction = FrameDirection::Request;
    static void Fields(auto&, auto&) {}
    bool operator==(const PingRequest&) const = default;
};

// One string: 2 bytes of length plus the text, so 12 bytes for five Cyrillic letters.
struct CheckWordRequest {
    static constexpr PacketTypeID id = PACKET_CHECK_WORD;
    static constexpr FrameDirection direction = FrameDirection::Request;
    std::u16string wrd;
    static void Fields(auto& body, auto& io) { io.String(body.wrd); }
    bool operator==(const CheckWordRequest&) const = default;
};

struct CheckClientVersionRequest {
    static constexpr PacketTypeID id = PACKET_CHECK_CLIENT_VERSION;
    static constexpr FrameDirection direction = FrameDirection::Request;
    std::int32_t version = 0;
    static void Fields(auto& body, auto& io) { io.Int(body.version); }
    bool operator==(const CheckClientVersionRequest&) const = default;
};

struct RemoveFriendRequest {
    static constexpr PacketTypeID id = PACKET_REMOVE_FRIEND;
    static constexpr FrameDirection direction = FrameDirection::Request;
    std::int32_t friendID = 0;
    static void Fields(auto& body, auto& io) { io.Int(body.friendID); }
    bool operator==(const RemoveFriendRequest&) const = default;
};

// An address longer than a string field may hold fails in FieldSizer, before a frame is built.
struct AddFriendWithMailRequest {
    static constexpr PacketTypeID id = PACKET_ADD_FRIEND_WITH_MAIL;
    static constexpr FrameDirection direction = FrameDirection::Request;
    std::u16string mail;
    static void Fields(auto& body, auto& io) { io.String(body.mail); }
    bool operator==(const AddFriendWithMailRequest&) const = default;
};

}  // namespace LettrixGame
