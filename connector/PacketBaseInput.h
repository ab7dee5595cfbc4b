// The base of every server message the client decodes, and the dispatch of a received frame
// to its decoder. A message object lives for one frame: get() reads the body and applies all
// of its effects to Lettrix and UserProfile. The receive worker decodes frames into messages
// (DecodeServerMessage) and the main thread applies them; read() does both at once, on the
// main thread, for callers that hold a frame themselves.
#pragma once
#include "protocol/ByteReader.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>

namespace LettrixGame {

class PacketBaseInput {
public:
    virtual ~PacketBaseInput() = default;

    // Reads the body (the reader stands just after the packet id) and applies the effects.
    // Throws ProtocolError on a short or malformed body; nothing is applied then.
    virtual void get(ByteReader& reader) = 0;
    virtual std::int16_t getPacketID() const = 0;

    // Decodes one frame from its packet id on and applies it. Throws ProtocolError ("Bad packet
    // ID" and the id) when the id has no decoder. Bytes the decoder does not read are dropped.
    static std::unique_ptr<PacketBaseInput> read(ByteReader& reader);
    // A new, empty decoder for id, or null when the client decodes no such message.
    static std::unique_ptr<PacketBaseInput> getPacket(std::int16_t id);
    // One string field, decoded leniently (malformed input is logged, never read past).
    static std::u16string readString(ByteReader& reader);
    static std::u16string byteArrayToString(std::size_t count, std::span<const std::uint8_t> bytes);
};

}  // namespace LettrixGame
