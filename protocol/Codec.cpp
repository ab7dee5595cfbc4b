// Dispatch of a packet id to its body type, for both directions.
#include "protocol/Codec.h"

#include "protocol/ProtocolError.h"

#include <string>

namespace LettrixGame {
namespace {

// Tries each alternative of the variant in turn and decodes the one whose id matches.
template <typename Variant, std::size_t... index>
Variant DecodeAlternative(std::int16_t id, ByteReader& reader, TextDecoding text, std::index_sequence<index...>) {
    // Starts as the variant's first alternative, which is why the result may be returned only when
    // an id matched.
    Variant result;
    // The fold over || stops at the first match, so just one body is read from the reader. The
    // comma makes the assignment count as true.
    const bool found = ((std::variant_alternative_t<index, Variant>::id == id
                             ? (result = DecodeBody<std::variant_alternative_t<index, Variant>>(reader, text), true)
                             : false) ||
                        ...);
    if (!found) throw ProtocolError("Bad packet ID" + std::to_string(id));
    return result;
}

template <typename Variant>
Variant DecodePacket(std::span<const std::uint8_t> packet, TextDecoding text, bool isStrict) {
    // The reader moves past the id here, leaving DecodeBody at the first field. A packet shorter
    // than two bytes already throws at this read.
    ByteReader reader(packet);
    const std::int16_t id = reader.ReadShort();
    Variant result =
        DecodeAlternative<Variant>(id, reader, text, std::make_index_sequence<std::variant_size_v<Variant>>{});
    if (isStrict && reader.Remaining() != 0) {
        throw ProtocolError(std::to_string(reader.Remaining()) + " bytes left over after the body of packet " +
                            std::to_string(id));
    }
    return result;
}

}  // namespace

Request DecodeRequest(std::span<const std::uint8_t> packet) {
    return DecodePacket<Request>(packet, TextDecoding::Strict, true);
}

ServerMessage DecodeServerMessage(std::span<const std::uint8_t> packet, TextDecoding text) {
    // The text mode also decides about leftovers: anything but Strict lets extra bytes pass.
    return DecodePacket<ServerMessage>(packet, text, text == TextDecoding::Strict);
}

PacketTypeID IdOf(const Request& request) {
    // The id is a static member of each body type, so no field is looked at.
    return std::visit([](const auto& body) { return std::decay_t<decltype(body)>::id; }, request);
}

PacketTypeID IdOf(const ServerMessage& message) {
    return std::visit([](const auto& body) { return std::decay_t<decltype(body)>::id; }, message);
}

std::vector<std::uint8_t> EncodeFrame(const Request& request) {
    // Inside the lambda the body has its own type, so the EncodeFrame template is the better match
    // and this overload does not call itself.
    return std::visit([](const auto& body) { return EncodeFrame(body); }, request);
}

std::vector<std::uint8_t> EncodeFrame(const ServerMessage& message) {
    return std::visit([](const auto& body) { return EncodeFrame(body); }, message);
}

}  // namespace LettrixGame
