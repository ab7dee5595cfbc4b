// The test thread as the app's main loop: it applies the messages that a connector's worker has
// handed over, in order, and polls the record between them.
#pragma once
#include "connector/ServerMessageEffects.h"
#include "connector/SocketConnector.h"

#include <chrono>
#include <functional>
#include <optional>
#include <thread>

namespace LettrixGame {

inline void ApplyReceived(SocketConnector& connector) {
    while (const std::optional<ServerMessage> message = connector.TakeMessage()) ApplyServerMessage(*message);
}

// Applies what arrives until the condition holds or the time is up.
inline bool WaitUntilApplied(SocketConnector& connector, const std::function<bool()>& condition,
                             std::chrono::milliseconds limit) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < deadline) {
        ApplyReceived(connector);
        if (condition()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return false;
}

}  // namespace LettrixGame
