// An HTTP client on libcurl's multi interface: requests start at once, make progress in Poll
// (once a frame, from the frame loop) and are awaited by tasks. Failures are results (a status
// and an error text), never exceptions.
#pragma once
#include "platform/Task.h"

#include <chrono>
#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace Platform {

struct HttpResponse {
    long status = 0;   // the HTTP status; 0 when no answer came
    std::string body;  // bytes as received (text, a picture...)
    std::string contentType;
    std::string error;  // empty unless the transfer failed (timeout, refused, too large...)
    bool IsOk() const { return error.empty() && status >= 200 && status < 300; }
};

// One field of a multipart form: a plain value, or a file when `fileName` is set.
struct MultipartField {
    std::string name;
    std::string value;
    std::string fileName;
    std::string contentType;  // for a file; "application/octet-stream" when empty
};

struct HttpExchange {
    bool isDone = false;
    HttpResponse response;
};

// The handle of one request: `co_await request` gives the response once it is complete.
class HttpRequest {
public:
    HttpRequest() = default;
    explicit HttpRequest(std::shared_ptr<HttpExchange> exchange) : exchange_(std::move(exchange)) {}
    bool IsDone() const { return !exchange_ || exchange_->isDone; }
    const HttpResponse& Response() const;

    bool await_ready() const noexcept { return IsDone(); }
    void await_suspend(Task::Handle waiting) const {
        Task::promise_type& promise = waiting.promise();
        promise.suspendedOnFrame = promise.clock->frameCount;
        promise.wake = {TaskWake::Kind::Condition};  // the frame loop runs while a transfer does
        promise.isReady = [exchange = exchange_] { return exchange->isDone; };
    }
    HttpResponse await_resume() const { return Response(); }

private:
    std::shared_ptr<HttpExchange> exchange_;
};

class HttpClient {
public:
    using Milliseconds = std::chrono::milliseconds;
    static constexpr Milliseconds defaultTimeout{20000};
    static constexpr std::size_t maxBodyBytes = 16 * 1024 * 1024;  // a reply larger than this fails

    HttpClient();
    HttpClient(const HttpClient&) = delete;
    HttpClient& operator=(const HttpClient&) = delete;
    ~HttpClient();  // abandons the transfers still running

    HttpRequest Get(std::string_view url, Milliseconds timeout = defaultTimeout);
    HttpRequest PostMultipart(std::string_view url, const std::vector<MultipartField>& fields,
                              Milliseconds timeout = defaultTimeout);

    // Moves every transfer on without blocking and completes the finished ones.
    void Poll();
    std::size_t RunningCount() const;

private:
    struct Transfer;
    HttpRequest Start(std::unique_ptr<Transfer> transfer, std::string_view url, Milliseconds timeout);
    void Finish(Transfer& transfer, int curlCode);

    void* multi_ = nullptr;  // CURLM
    std::vector<std::unique_ptr<Transfer>> transfers_;
};

}  // namespace Platform
