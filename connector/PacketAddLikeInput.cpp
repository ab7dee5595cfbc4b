// The user's own like count, or a like refused as a repeat.
#include "connector/PacketAddLikeInput.h"

#include "engine/Lettrix.h"
#include "protocol/Codec.h"
#include "protocol/ProtocolLog.h"

#include <cstdint>
#include <limits>

namespace LettrixGame {

void PacketAddLikeInput::get(ByteReader& reader) {
    Apply(DecodeBody<AddLikeMessage>(reader, TextDecoding::Lenient));
}

void PacketAddLikeInput::Apply(const AddLikeMessage& message) {
    if (message.value < 0) {
        ProtocolLog(LogLevel::Info, "AlradyHasALike");
        Lettrix::userHasLike = true;
        // Takes back the like counted when it was sent; the count came from the server and may
        // be anything, so it is not taken below the smallest int.
        if (Lettrix::opponentLikes > std::numeric_limits<std::int32_t>::min()) Lettrix::opponentLikes -= 1;
        return;
    }
    Lettrix::playerLikes = message.value;
}

}  // namespace LettrixGame
