// Collects the protocol's log lines during one test.
#pragma once
#include "protocol/ProtocolLog.h"

#include <algorithm>
#include <mutex>
#include <string>
#include <vector>

namespace LettrixGame {

// Installs a lambda as the protocol's log sink and stores a copy of each line it receives, in
// order of arrival, for a test to query. The lambda holds this object's address, which is why
// copying is deleted. The mutex lets one thread log while another queries.
class LogCapture {
public:
    LogCapture() {
        SetProtocolLogSink([this](LogLevel, std::string_view line) {
            std::lock_guard guard(mutex_);
            lines_.emplace_back(line);
        });
    }
    // The empty sink replaces the lambda before the members it uses are destroyed. A sink
    // installed earlier is not put back, so captures do not nest.
    ~LogCapture() { SetProtocolLogSink({}); }
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    std::vector<std::string> Lines() const {
        std::lock_guard guard(mutex_);
        return lines_;
    }
    bool Contains(const std::string& line) const {
        std::lock_guard guard(mutex_);
        return std::find(lines_.begin(), lines_.end(), line) != lines_.end();
    }
    bool ContainsPrefix(const std::string& prefix) const {
        std::lock_guard guard(mutex_);
        // rfind with position 0 can match at the start of the line and nowhere else.
        return std::any_of(lines_.begin(), lines_.end(),
                           [&](const std::string& line) { return line.rfind(prefix, 0) == 0; });
    }

private:
    mutable std::mutex mutex_;
    std::vector<std::string> lines_;
};

}  // namespace LettrixGame
