// The one error type of the protocol codecs: a frame that cannot be read or a field that cannot
// be written. It ends at the receive worker (a received frame) or at the sender (a request).
#pragma once
#include <stdexcept>
#include <string>

namespace LettrixGame {

class ProtocolError : public std::runtime_error {
public:
    explicit ProtocolError(const std::string& message) : std::runtime_error(message) {}
};

}  // namespace LettrixGame
