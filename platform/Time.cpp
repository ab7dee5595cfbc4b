// The one place that reads the OS calendar.
#include "platform/Time.h"

namespace Platform {

std::tm SystemLocalDateTime() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    return local;
}

}  // namespace Platform
