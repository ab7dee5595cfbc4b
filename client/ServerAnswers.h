// Links a request to the server messages that answer it. A wait is opened just before the
// request goes out; the main loop, which applies every server message, closes each open wait
// whose ids include the applied message's id. A task awaits Answered() rather than watching the
// flags that the answer happens to set.
#pragma once
#include "protocol/PacketTypeID.h"

#include <algorithm>
#include <memory>
#include <optional>
#include <span>
#include <utility>
#include <vector>

namespace LettrixClient {

class ServerAnswers {
public:
    class Wait {
    public:
        explicit Wait(std::vector<LettrixGame::PacketTypeID> ids) : ids_(std::move(ids)) {}
        bool IsAnswered() const { return answer_.has_value(); }
        // The id of the message that ended the wait; nullopt while none has.
        std::optional<LettrixGame::PacketTypeID> Answer() const { return answer_; }

    private:
        friend class ServerAnswers;
        std::vector<LettrixGame::PacketTypeID> ids_;
        std::optional<LettrixGame::PacketTypeID> answer_;
    };

    // A wait for the first of these messages applied from now on. It stays open while the caller
    // holds it, and drops out when the caller lets go.
    std::shared_ptr<Wait> Open(std::span<const LettrixGame::PacketTypeID> ids) {
        auto wait = std::make_shared<Wait>(std::vector<LettrixGame::PacketTypeID>(ids.begin(), ids.end()));
        waits_.push_back(wait);
        return wait;
    }

    // Called once the message's effects have been applied.
    void Applied(LettrixGame::PacketTypeID id) {
        std::erase_if(waits_, [id](const std::weak_ptr<Wait>& held) {
            const std::shared_ptr<Wait> wait = held.lock();
            if (!wait) return true;
            if (std::find(wait->ids_.begin(), wait->ids_.end(), id) == wait->ids_.end()) return false;
            wait->answer_ = id;
            return true;
        });
    }

private:
    std::vector<std::weak_ptr<Wait>> waits_;
};

}  // namespace LettrixClient
