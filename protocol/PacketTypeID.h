// The numbers of the packet types: the 16-bit id that follows the length field of every frame.
#pragma once
#include <cstdint>
#include <optional>
#include <string_view>

namespace LettrixGame {

// Unscoped on purpose: the ids are used by their bare names (PACKET_FIND_GAME) all over the app
// and the server. 23, 24 and 26 are not assigned; the ids marked "no frame" are never sent.
enum PacketTypeID : std::int16_t {
    PACKET_SKIP_UNKNOWN_PACKET = 1,  // no frame
    PACKET_AUTOREG = 2,
    PACKET_FIND_GAME = 3,
    PACKET_PLAYER_MOVE = 4,  // no frame; moves travel as PACKET_MOVE
    PACKET_USER_INFO = 5,
    PACKET_PLAYER_GAME_RESULT = 6,  // no frame
    PACKET_TABLE_NOT_FOUND = 7,
    PACKET_TABLE_INFO = 8,  // no frame
    PACKET_MOVE = 9,
    PACKET_AUTH_BY_HASH = 10,
    PACKET_AUTH_BY_PASS = 11,
    PACKET_CHECK_PROFILE_DATA = 12,
    PACKET_CHANGE_PLAYER_NAME = 13,
    PACKET_END_GAME = 14,
    PACKET_REG_BY_MAIL = 15,
    PACKET_NO_REPEAT_GAME = 16,
    PACKET_USER_FOLD = 17,
    PACKET_GET_AVATAR_HASH = 18,
    PACKET_INVITE_FRIEND = 19,
    PACKET_USER_WANT_REVENGE = 20,
    PACKET_FRIENDS_GET = 21,
    PACKET_PLAY_WITH_FRIEND = 22,
    PACKET_TABLE_RECONNECT = 25,
    PACKET_FULL_TABLE_INFO = 27,
    PACKET_DELETE_REQUEST = 28,
    PACKET_GET_MOVE_TIME = 29,
    PACKET_ADD_LIKE = 30,
    PACKET_DELETE_TABLE = 31,
    PACKET_ADD_NEW_WORD = 32,
    PACKET_PING = 33,
    PACKET_CHECK_WORD = 34,
    PACKET_CHECK_CLIENT_VERSION = 35,
    PACKET_CONNECT_FROM_OTHER_DEVICE = 36,
    PACKET_REMOVE_FRIEND = 37,
    PACKET_ADD_FRIEND_WITH_MAIL = 38,
};

class PacketType {
public:
    PacketType() = delete;

    // The enumerator's name for id ("PACKET_FIND_GAME"), or nullopt when the id has none.
    static std::optional<std::string_view> getPacketType(std::int16_t id);
};

}  // namespace LettrixGame
