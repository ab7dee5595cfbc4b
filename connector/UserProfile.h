// The signed-in user on the protocol side: what the server says about the account and the
// current game. One instance for the life of the process, read and written on the main thread
// only (the server's messages are applied there), so it takes no lock.
#pragma once
#include <cstdint>
#include <optional>
#include <string>

namespace LettrixGame {

class UserProfile {
public:
    // The single instance, created on first use.
    static UserProfile& getCurrentUser();

    bool isPlaying() const { return _isPlaying; }
    void setPlaying(bool playing) { _isPlaying = playing; }
    std::int32_t getUserId() const { return user_id; }
    void setUserId(std::int32_t userId) { user_id = userId; }
    const std::optional<std::u16string>& getLogin() const { return login; }
    void setLogin(std::optional<std::u16string> newLogin) { login = std::move(newLogin); }
    // Held in memory only; never logged.
    const std::optional<std::u16string>& getPasswordHash() const { return passwordHash; }
    void setPasswordHash(std::optional<std::u16string> hash) { passwordHash = std::move(hash); }
    bool IsWaitingForTable() const { return isWaitingForTable; }
    // Logs "is waiting" and the new value.
    void SetIsWaitingForTable(bool isWaiting);

    // The number under which the next profile picture is uploaded; 0 = none received yet.
    std::int64_t avatarHash = 0;

    // Back to the first-use state. For tests: the app never resets the profile.
    void ResetForTests() { *this = UserProfile(); }

private:
    UserProfile() = default;

    bool _isPlaying = false;  // true while it is the user's move in an online game
    std::int32_t user_id = 0;
    std::optional<std::u16string> login;
    std::optional<std::u16string> passwordHash;  // upper-case hexadecimal text
    bool isWaitingForTable = false;
};

}  // namespace LettrixGame
