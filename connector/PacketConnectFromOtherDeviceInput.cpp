// The account was opened on another device.
#include "connector/PacketConnectFromOtherDeviceInput.h"

#include "engine/Lettrix.h"
#include "protocol/Codec.h"

namespace LettrixGame {

void PacketConnectFromOtherDeviceInput::get(ByteReader& reader) {
    Apply(DecodeBody<ConnectFromOtherDeviceMessage>(reader, TextDecoding::Lenient));
}

void PacketConnectFromOtherDeviceInput::Apply(const ConnectFromOtherDeviceMessage&) {
    Lettrix::connectFromOtherDevice = true;
}

}  // namespace LettrixGame
