// Dispatch of a received frame to its decoder, and the string field.
#include "connector/PacketBaseInput.h"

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
#include "protocol/ModifiedUtf8.h"
#include "protocol/PacketTypeID.h"
#include "protocol/ProtocolError.h"
#include "protocol/ProtocolLog.h"

#include <algorithm>
#include <array>
#include <string>

namespace LettrixGame {
namespace {

using Factory = std::unique_ptr<PacketBaseInput> (*)();
// Sizes the table and bounds the range check in getPacket, so both move together. An id registered
// at 64 or above would be written outside the array.
constexpr std::size_t idSlots = 64;  // above every assigned id

// Gives each decoder type a function of one common signature, which lets the table hold plain
// pointers. A decoder needs a default constructor to be listed.
template <typename Decoder>
std::unique_ptr<PacketBaseInput> Make() {
    return std::make_unique<Decoder>();
}

// The ids the client decodes; every other id has no decoder. Built on first use, then only read.
const std::array<Factory, idSlots>& DispatchTable() {
    static const std::array<Factory, idSlots> table = [] {
        // The braces set every slot to null, and getPacket relies on that null to recognise an id
        // without a decoder.
        std::array<Factory, idSlots> slots{};
        slots[PACKET_AUTOREG] = Make<PacketAutoregInput>;
        slots[PACKET_FIND_GAME] = Make<PacketFindGameInput>;
        slots[PACKET_USER_INFO] = Make<PacketUserInfoInput>;
        slots[PACKET_TABLE_NOT_FOUND] = Make<PacketTableNotFoundInput>;
        slots[PACKET_MOVE] = Make<PacketPlayerMoveInput>;
        slots[PACKET_CHECK_PROFILE_DATA] = Make<PacketCheckProfileDataInput>;
        slots[PACKET_CHANGE_PLAYER_NAME] = Make<PacketChangePlayerNameInput>;
        slots[PACKET_END_GAME] = Make<PacketEndGameInput>;
        slots[PACKET_NO_REPEAT_GAME] = Make<PacketNoRepeatGameInput>;
        slots[PACKET_GET_AVATAR_HASH] = Make<PacketGetAvatarHashInput>;
        slots[PACKET_INVITE_FRIEND] = Make<PacketInviteFriendInput>;
        slots[PACKET_FRIENDS_GET] = Make<PacketFriendsGetInput>;
        slots[PACKET_PLAY_WITH_FRIEND] = Make<PacketPlayWithFriendInput>;
        slots[PACKET_FULL_TABLE_INFO] = Make<PacketFullTableInfoInput>;
        slots[PACKET_GET_MOVE_TIME] = Make<PacketGetMoveTimeInput>;
        slots[PACKET_ADD_LIKE] = Make<PacketAddLikeInput>;
        slots[PACKET_DELETE_TABLE] = Make<PacketDeleteTableInput>;
        slots[PACKET_PING] = Make<PacketPingInput>;
        slots[PACKET_CHECK_WORD] = Make<PacketCheckWordInput>;
        slots[PACKET_CHECK_CLIENT_VERSION] = Make<PacketCheckClientVersionInput>;
        slots[PACKET_CONNECT_FROM_OTHER_DEVICE] = Make<PacketConnectFromOtherDeviceInput>;
        return slots;
    }();
    return table;
}

}  // namespace

// Takes the id off the reader first, because get() expects to start at the body. The returned
// message has already been applied, so callers must not run get() on it again.
std::unique_ptr<PacketBaseInput> PacketBaseInput::read(ByteReader& reader) {
    const std::int16_t id = reader.ReadShort();
    if (ProtocolTraceEnabled()) ProtocolTrace("PACKET_BASE_INPUT_ID = " + std::to_string(id));
    std::unique_ptr<PacketBaseInput> packet = getPacket(id);
    // Must come before the call below, which would dereference null. The id follows the text
    // directly: 70 gives "Bad packet ID70".
    if (!packet) throw ProtocolError("Bad packet ID" + std::to_string(id));
    packet->get(reader);
    return packet;
}

std::unique_ptr<PacketBaseInput> PacketBaseInput::getPacket(std::int16_t id) {
    if (ProtocolTraceEnabled())
        ProtocolTrace("Input packet=" + std::string(PacketType::getPacketType(id).value_or("")));
    // Rejects the id before it becomes an index: -1 and 64 both stop here, while 63 is the last
    // slot looked up.
    if (id < 0 || static_cast<std::size_t>(id) >= idSlots) return nullptr;
    const Factory factory = DispatchTable()[static_cast<std::size_t>(id)];
    // An id inside the range can still have an empty slot, which gives null just as an id out of
    // range does.
    return factory ? factory() : nullptr;
}

// The count is in bytes, not characters, so the reader moves past the whole field however many
// characters the text decodes to.
std::u16string PacketBaseInput::readString(ByteReader& reader) {
    ProtocolTrace("readString");
    const std::uint16_t count = reader.ReadUnsignedShort();
    ProtocolTrace("strlen = " + std::to_string(count));
    return byteArrayToString(count, reader.ReadBytes(count));
}

std::u16string PacketBaseInput::byteArrayToString(std::size_t count, std::span<const std::uint8_t> bytes) {
    // span::first needs a length no greater than the span, hence the smaller of the two: a count
    // of 10 with 4 bytes decodes 4, a count of 3 with 8 bytes decodes 3.
    return DecodeModifiedUtf8(bytes.first(std::min(count, bytes.size())));
}

}  // namespace LettrixGame
