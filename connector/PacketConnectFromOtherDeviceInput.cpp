// The account was opened on another device.
#include "connector/PacketConnectFromOtherDeviceInput.h"

#include "engine/Lettrix.h"
#include "protocol/Codec.h"

#include <mutex>

namespace LettrixGame {

void PacketConnectFromOtherDeviceInput::get(ByteReader& reader) {
    Apply(DecodeBody<ConnectFromOtherDeviceMessage>(reader, TextDecoding::Lenient));
}

void PacketConnectFromOtherDeviceInput::Apply(const ConnectFromOtherDeviceMessage&) {
    std::lock_guard guard(Lettrix::lock);
    Lettrix::connectFromOtherDevice = true;
}

}  // namespace LettrixGame
