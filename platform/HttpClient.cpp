// Each transfer owns its easy handle, its form and its buffers; the multi handle only drives
// them. Only http and https are allowed, redirects included.
#include "platform/HttpClient.h"

#include "platform/Log.h"

#include <curl/curl.h>

#include <algorithm>
#include <mutex>

namespace Platform {
namespace {

// Runs HTTP transfers side by side through one libcurl multi handle. `Get` and `PostMultipart`
// prepare a `Transfer`, `Start` sets its options and hands it to the multi handle, and `Poll` must
// be called repeatedly to move it on; `Finish` then fills the response and drops the transfer. The
// caller's `HttpRequest` shares the `HttpExchange` with the transfer, so the result stays readable
// after the transfer is gone. A failed start also gives a request that is done, with an error
// text.
std::once_flag curlStarted;

const HttpResponse& NoRequest() {
    // A default-made `HttpRequest` counts as done, so awaiting it yields this response at once;
    // the error text makes `IsOk` false.
    static const HttpResponse response{0, "", "", "no request"};
    return response;
}

}  // namespace

struct HttpClient::Transfer {
    CURL* easy = nullptr;
    curl_mime* form = nullptr;
    std::shared_ptr<HttpExchange> exchange = std::make_shared<HttpExchange>();
    std::string url;
    char errorText[CURL_ERROR_SIZE] = {};
    bool isTooLarge = false;

    // The easy handle refers to the form, so it is cleaned up before the form is freed.
    ~Transfer() {
        if (easy != nullptr) curl_easy_cleanup(easy);
        if (form != nullptr) curl_mime_free(form);
    }

    static std::size_t Receive(char* data, std::size_t size, std::size_t count, void* self) {
        auto& transfer = *static_cast<Transfer*>(self);
        std::string& body = transfer.exchange->response.body;
        const std::size_t bytes = size * count;
        // Checked before appending, so the body does not outgrow the limit of 16777216 bytes; a
        // reply of exactly that size is accepted.
        if (body.size() + bytes > maxBodyBytes) {
            transfer.isTooLarge = true;
            return 0;  // curl ends the transfer with a write error
        }
        body.append(data, bytes);
        return bytes;
    }
};

const HttpResponse& HttpRequest::Response() const {
    return exchange_ ? exchange_->response : NoRequest();
}

HttpClient::HttpClient() {
    std::call_once(curlStarted, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
    multi_ = curl_multi_init();
}

HttpClient::~HttpClient() {
    // Easy handles must leave the multi handle before they are cleaned up, and the multi handle
    // goes last. When it is null, `Start` has kept no transfer, so the loop does nothing.
    for (auto& transfer : transfers_) curl_multi_remove_handle(static_cast<CURLM*>(multi_), transfer->easy);
    transfers_.clear();
    if (multi_ != nullptr) curl_multi_cleanup(static_cast<CURLM*>(multi_));
}

HttpRequest HttpClient::Get(std::string_view url, Milliseconds timeout) {
    auto transfer = std::make_unique<Transfer>();
    transfer->easy = curl_easy_init();
    return Start(std::move(transfer), url, timeout);
}

HttpRequest HttpClient::PostMultipart(std::string_view url, const std::vector<MultipartField>& fields,
                                      Milliseconds timeout) {
    auto transfer = std::make_unique<Transfer>();
    transfer->easy = curl_easy_init();
    if (transfer->easy != nullptr) {
        transfer->form = curl_mime_init(transfer->easy);
        for (const MultipartField& field : fields) {
            curl_mimepart* part = curl_mime_addpart(transfer->form);
            curl_mime_name(part, field.name.c_str());
            // curl copies the bytes, so `fields` need not outlive this call; passing the size lets
            // a value hold zero bytes.
            curl_mime_data(part, field.value.data(), field.value.size());
            if (!field.fileName.empty()) {
                curl_mime_filename(part, field.fileName.c_str());
                curl_mime_type(part,
                               field.contentType.empty() ? "application/octet-stream" : field.contentType.c_str());
            }
        }
        curl_easy_setopt(transfer->easy, CURLOPT_MIMEPOST, transfer->form);
    }
    return Start(std::move(transfer), url, timeout);
}

HttpRequest HttpClient::Start(std::unique_ptr<Transfer> transfer, std::string_view url, Milliseconds timeout) {
    HttpRequest request(transfer->exchange);
    transfer->url = std::string(url);
    CURL* easy = transfer->easy;
    if (easy == nullptr || multi_ == nullptr) {
        transfer->exchange->response.error = "the HTTP client could not start";
        transfer->exchange->isDone = true;
        return request;
    }
    curl_easy_setopt(easy, CURLOPT_URL, transfer->url.c_str());
    curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(easy, CURLOPT_MAXREDIRS, 5L);
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);  // timeouts must not raise signals in a threaded app
    curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS, static_cast<long>(timeout.count()));
    // At most 10 s of the whole timeout may go into connecting: 20000 ms gives 10000 here, 5000
    // stays 5000.
    curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS,
                     static_cast<long>(std::min<Milliseconds::rep>(timeout.count(), 10000)));
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &Transfer::Receive);
    // curl keeps this raw address. It stays valid because moving the unique pointer into
    // `transfers_` does not move the `Transfer` itself.
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, transfer.get());
    curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, transfer->errorText);
    curl_easy_setopt(easy, CURLOPT_PRIVATE, transfer.get());
    curl_easy_setopt(easy, CURLOPT_USERAGENT, "Lettrix");
    if (curl_multi_add_handle(static_cast<CURLM*>(multi_), easy) != CURLM_OK) {
        transfer->exchange->response.error = "the HTTP request could not start";
        transfer->exchange->isDone = true;
        return request;
    }
    transfers_.push_back(std::move(transfer));
    return request;
}

void HttpClient::Poll() {
    if (multi_ == nullptr || transfers_.empty()) return;
    int running = 0;
    curl_multi_perform(static_cast<CURLM*>(multi_), &running);
    int queued = 0;
    while (CURLMsg* message = curl_multi_info_read(static_cast<CURLM*>(multi_), &queued)) {
        if (message->msg != CURLMSG_DONE) continue;
        Transfer* transfer = nullptr;
        curl_easy_getinfo(message->easy_handle, CURLINFO_PRIVATE, &transfer);
        // `Finish` removes the handle, after which `message` may no longer be read; the result
        // code is passed by value.
        if (transfer != nullptr) Finish(*transfer, message->data.result);
    }
}

void HttpClient::Finish(Transfer& transfer, int curlCode) {
    HttpResponse& response = transfer.exchange->response;
    curl_easy_getinfo(transfer.easy, CURLINFO_RESPONSE_CODE, &response.status);
    const char* contentType = nullptr;
    if (curl_easy_getinfo(transfer.easy, CURLINFO_CONTENT_TYPE, &contentType) == CURLE_OK && contentType != nullptr)
        response.contentType = contentType;
    if (curlCode != CURLE_OK) {
        // The size limit comes first because curl itself would report just a write error.
        response.error = transfer.isTooLarge             ? "the reply is larger than allowed"
                         : transfer.errorText[0] != '\0' ? transfer.errorText
                                                         : curl_easy_strerror(static_cast<CURLcode>(curlCode));
        // A partial body is dropped, but the status stays: an oversized reply can show 200
        // together with an error, and `IsOk` is then false.
        response.body.clear();
        Log::Warning("HTTP request to " + transfer.url + " failed: " + response.error);
    }
    transfer.exchange->isDone = true;
    curl_multi_remove_handle(static_cast<CURLM*>(multi_), transfer.easy);
    // Comes last because it destroys `transfer`; the exchange lives on while a request holds it.
    std::erase_if(transfers_, [&](const auto& owned) { return owned.get() == &transfer; });
}

std::size_t HttpClient::RunningCount() const {
    return transfers_.size();
}

}  // namespace Platform
