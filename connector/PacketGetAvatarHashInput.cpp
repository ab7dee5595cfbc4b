// The number under which the next profile picture is to be uploaded.
#include "connector/PacketGetAvatarHashInput.h"

#include "connector/UserProfile.h"
#include "engine/Lettrix.h"
#include "protocol/Codec.h"
#include "protocol/ProtocolLog.h"

namespace LettrixGame {

void PacketGetAvatarHashInput::get(ByteReader& reader) {
    Apply(DecodeBody<GetAvatarHashMessage>(reader, TextDecoding::Lenient));
}

void PacketGetAvatarHashInput::Apply(const GetAvatarHashMessage& message) {
    ProtocolTrace("AvatarHash");
    UserProfile::getCurrentUser().avatarHash = message.avatarHash;
}

}  // namespace LettrixGame
