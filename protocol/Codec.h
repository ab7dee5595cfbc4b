// One codec for both ends of the connection.
//
// The server encodes a message by filling its body and framing it:
//     const std::vector<std::uint8_t> frame = EncodeFrame(PlayerMoveMessage{.mover = 1, .row = 2, ...});
// and decodes a request from the packet bytes that a FrameAssembler (Framing.h) cut from the
// stream, the id included:
//     const Request request = DecodeRequest(packet);        // throws ProtocolError when malformed
//     if (const auto* move = std::get_if<PlayerMoveRequest>(&request)) ...
// Request decoding is strict: an unknown id, a short body, bytes left over or malformed text
// fail it, and since the frame length is known the stream stays aligned for the next frame.
//
// The client encodes requests through the Packet<Name>Output classes and decodes server
// messages through PacketBaseInput::read, which uses the same bodies leniently (extra bytes
// dropped, malformed text logged) and then applies their effects. DecodeServerMessage gives a
// test client or a tool the bodies themselves.
#pragma once
#include "protocol/ByteReader.h"
#include "protocol/FrameWriter.h"
#include "protocol/MessageBodies.h"
#include "protocol/RequestBodies.h"
#include "protocol/WireFields.h"

#include <cstdint>
#include <span>
#include <utility>
#include <variant>
#include <vector>

namespace LettrixGame {

// The body's encoded size, without the frame header.
template <typename Body>
std::size_t BodyBytes(const Body& body) {
    FieldSizer sizer;
    Body::Fields(body, sizer);
    return sizer.bytes;
}

template <typename Body>
void WriteBody(const Body& body, FrameWriter& frame) {
    FieldWriter writer(frame);
    Body::Fields(body, writer);
}

// The whole frame of a body, with the length field of the body's direction.
template <typename Body>
std::vector<std::uint8_t> EncodeFrame(const Body& body) {
    FrameWriter frame(Body::direction, Body::id, BodyBytes(body));
    WriteBody(body, frame);
    return std::move(frame).Finish();
}

// Reads one body from the reader (positioned after the packet id); bytes after it are left.
template <typename Body>
Body DecodeBody(ByteReader& reader, TextDecoding text) {
    Body body;
    FieldReader fields(reader, text);
    Body::Fields(body, fields);
    return body;
}

using Request =
    std::variant<AutoregRequest, FindGameRequest, PlayerMoveRequest, AuthByHashRequest, AuthByMailRequest,
                 ChangePlayerNameRequest, RegByMailRequest, UserFoldRequest, GetAvatarHashRequest, InviteFriendRequest,
                 UserWantRevengeRequest, FriendsGetRequest, PlayWithFriendRequest, TableReconnectRequest,
                 DeleteRequestRequest, GetMoveTimeRequest, AddLikeRequest, AddNewWordRequest, PingRequest,
                 CheckWordRequest, CheckClientVersionRequest, RemoveFriendRequest, AddFriendWithMailRequest>;

using ServerMessage =
    std::variant<AutoregMessage, FindGameMessage, UserInfoMessage, TableNotFoundMessage, PlayerMoveMessage,
                 CheckProfileDataMessage, ChangePlayerNameMessage, EndGameMessage, NoRepeatGameMessage,
                 GetAvatarHashMessage, InviteFriendMessage, FriendsGetMessage, PlayWithFriendMessage,
                 FullTableInfoMessage, GetMoveTimeMessage, AddLikeMessage, DeleteTableMessage, PingMessage,
                 CheckWordMessage, CheckClientVersionMessage, ConnectFromOtherDeviceMessage>;

// packet: the id and the body, as cut by FrameAssembler. Strict; throws ProtocolError.
Request DecodeRequest(std::span<const std::uint8_t> packet);

// packet: the id and the body. Throws ProtocolError on an id the client does not decode or a
// short body; strict also refuses bytes left over and malformed text.
ServerMessage DecodeServerMessage(std::span<const std::uint8_t> packet, TextDecoding text = TextDecoding::Strict);

// The packet id of a decoded request or message.
PacketTypeID IdOf(const Request& request);
PacketTypeID IdOf(const ServerMessage& message);

// The frame of any decoded request or message.
std::vector<std::uint8_t> EncodeFrame(const Request& request);
std::vector<std::uint8_t> EncodeFrame(const ServerMessage& message);

}  // namespace LettrixGame
