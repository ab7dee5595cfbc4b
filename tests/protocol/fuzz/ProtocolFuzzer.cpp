// libFuzzer target: any byte stream, read as the client reads server messages (framing,
// dispatch, decoders applied to the shared record) and as a server session reads requests
// (framing, strict decoding). Whatever a peer sends must end in a decoded frame, a rejected
// frame or a closed stream: never a crash, an out-of-bounds access or a hang. A body that
// decodes must encode back to the very same bytes.
#include "engine/Lettrix.h"
#include "protocol/Codec.h"
#include "protocol/Framing.h"
#include "connector/PacketBaseInput.h"
#include "protocol/ProtocolError.h"
#include "protocol/ProtocolLog.h"
#include "connector/UserProfile.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <vector>

namespace {

using namespace LettrixGame;

// The first byte chooses how the stream is cut into deliveries, so frames split at every
// place get exercised.
std::size_t DeliverySize(std::uint8_t choice) {
    return 1 + choice % 64;
}

void RequireRoundTrip(std::span<const std::uint8_t> packet, const std::vector<std::uint8_t>& frame) {
    if (frame.size() != packet.size() + 4 || !std::equal(packet.begin(), packet.end(), frame.begin() + 4)) std::abort();
}

void ReadAsClient(std::span<const std::uint8_t> stream, std::size_t deliverySize) {
    FrameAssembler frames(FrameDirection::ServerMessage);
    std::vector<std::uint8_t> packet;
    for (std::size_t start = 0; start < stream.size(); start += deliverySize) {
        frames.Append(stream.subspan(start, std::min(deliverySize, stream.size() - start)));
        while (true) {
            const FrameStatus status = frames.Next(packet);
            if (status == FrameStatus::BadLength) return;  // the connection would be closed here
            if (status == FrameStatus::NeedMore) break;
            try {
                ByteReader reader(packet);
                PacketBaseInput::read(reader);
            } catch (const ProtocolError&) {
                return;  // the receive worker stops reading here
            }
            try {
                RequireRoundTrip(packet, EncodeFrame(DecodeServerMessage(packet, TextDecoding::Strict)));
            } catch (const ProtocolError&) {
                // Strict decoding refuses what the lenient client accepted: extra bytes, odd text.
            }
        }
    }
}

void ReadAsServer(std::span<const std::uint8_t> stream, std::size_t deliverySize) {
    FrameAssembler frames(FrameDirection::Request, 4096);
    std::vector<std::uint8_t> packet;
    for (std::size_t start = 0; start < stream.size(); start += deliverySize) {
        frames.Append(stream.subspan(start, std::min(deliverySize, stream.size() - start)));
        while (true) {
            const FrameStatus status = frames.Next(packet);
            if (status == FrameStatus::BadLength) return;
            if (status == FrameStatus::NeedMore) break;
            try {
                RequireRoundTrip(packet, EncodeFrame(DecodeRequest(packet)));
            } catch (const ProtocolError&) {
                // Dropped with a log line; the framing stays aligned for the next request.
            }
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // Lines are still built (the escaping of remote text is exercised) but go nowhere.
    SetProtocolLogSink([](LogLevel, std::string_view) {});
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    Lettrix::Reset();
    UserProfile::getCurrentUser().ResetForTests();
    const std::span<const std::uint8_t> stream(data + 1, size - 1);
    const std::size_t deliverySize = DeliverySize(data[0]);
    ReadAsClient(stream, deliverySize);
    ReadAsServer(stream, deliverySize);
    return 0;
}
