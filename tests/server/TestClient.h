// A test's game client on loopback: sends requests and reads server messages through the
// protocol library, keeping every message received so a test can wait for the one it expects.
#pragma once
#include "protocol/Codec.h"
#include "protocol/Framing.h"

#include <chrono>
#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <vector>

namespace LettrixServer {

using namespace std::chrono_literals;

class TestClient {
public:
    explicit TestClient(uint16_t port);
    ~TestClient();
    TestClient(const TestClient&) = delete;
    TestClient& operator=(const TestClient&) = delete;

    template <typename Body>
    void Send(const Body& body) {
        SendBytes(LettrixGame::EncodeFrame(body));
    }
    void SendBytes(const std::vector<uint8_t>& bytes);
    void Disconnect();

    // The first received message of that type (earlier ones of other types stay for later).
    template <typename Message>
    std::optional<Message> WaitFor(std::chrono::milliseconds timeout = 5s) {
        const auto deadline = std::chrono::steady_clock::now() + timeout;
        for (;;) {
            for (auto it = inbox_.begin(); it != inbox_.end(); ++it) {
                if (const auto* message = std::get_if<Message>(&*it)) {
                    Message found = *message;
                    inbox_.erase(it);
                    return found;
                }
            }
            if (!ReadSome(deadline)) return std::nullopt;
        }
    }
    // True when no message of the type arrives within the time.
    template <typename Message>
    bool Receives(std::chrono::milliseconds timeout = 300ms) {
        return WaitFor<Message>(timeout).has_value();
    }
    // Everything that arrives within the time.
    std::vector<LettrixGame::ServerMessage> Collect(std::chrono::milliseconds timeout);
    // True when the server closes the connection within the time.
    bool IsClosedByServer(std::chrono::milliseconds timeout = 3s);

    // Sign-up by automatic registration; the token as the app keeps it, 64 upper-case hex characters.
    int32_t Register();
    bool SignIn(int32_t accountId, const std::u16string& tokenHex);
    int32_t AccountId() const { return accountId_; }
    const std::u16string& TokenHex() const { return tokenHex_; }
    std::optional<LettrixGame::UserInfoMessage> lastUserInfo;

private:
    // Reads what is there until the deadline; false at the deadline or when the connection ends.
    bool ReadSome(std::chrono::steady_clock::time_point deadline);

    int socket_ = -1;
    bool isClosed_ = false;
    LettrixGame::FrameAssembler frames_{LettrixGame::FrameDirection::ServerMessage};
    std::deque<LettrixGame::ServerMessage> inbox_;
    int32_t accountId_ = 0;
    std::u16string tokenHex_;
};

}  // namespace LettrixServer
