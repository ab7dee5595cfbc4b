// The single profile instance.
#include "connector/UserProfile.h"

#include "protocol/ProtocolLog.h"

#include <string>

namespace LettrixGame {

// Hands out one function-local static, so references to it stay valid between calls; the waiting
// flag is logged even when unchanged.
UserProfile& UserProfile::getCurrentUser() {
    static UserProfile current;
    return current;
}

void UserProfile::SetIsWaitingForTable(bool isWaiting) {
    isWaitingForTable = isWaiting;
    ProtocolLog(LogLevel::Info, std::string("is waiting") + BoolText(isWaiting));
}

}  // namespace LettrixGame
