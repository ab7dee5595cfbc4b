// HTTP routes. No request value ever becomes part of a path: pictures are looked up by account
// number, promo pictures in a list made at start, feed files by whitelisted language.
#include "server/HttpSide.h"

#include "server/JpegCheck.h"
#include "server/ServerLog.h"

#include <httplib.h>

#include <charconv>
#include <ctime>
#include <regex>

namespace LettrixServer {
namespace {

constexpr std::size_t maxUploadBytes = 512 * 1024;
constexpr std::size_t maxTargetBytes = 2048;
constexpr std::size_t maxOtherBodyBytes = 8 * 1024;
constexpr std::size_t maxReportValueBytes = 128;
constexpr std::size_t reportsPerMinute = 60;

template <typename T>
std::optional<T> ParseDecimal(const std::string& text) {
    T value{};
    const char* first = text.data();
    const char* last = text.data() + text.size();
    const auto [end, error] = std::from_chars(first, last, value);
    if (text.empty() || error != std::errc{} || end != last) return std::nullopt;
    return value;
}

void Reply(httplib::Response& response, int status, const char* word) {
    response.status = status;
    response.set_content(word, "text/plain; charset=us-ascii");
}

bool IsReportType(const std::string& type) {
    return type == "PushShow" || type == "PushTransition" || type == "AppStart" || type == "CrosspromoTransition" ||
           type == "BannerTransition";
}

}  // namespace

std::string PortList(const std::vector<GamePort>& ports) {
    std::string text;
    for (const GamePort& port : ports) text += std::to_string(port.port) + (port.isOpen ? " 1\n" : " 0\n");
    return text;
}

HttpSide::HttpSide(const ServerConfig& config, std::vector<GamePort> ports, const PromoFeeds& promo,
                   HttpBackend& backend)
    : config_(config),
      ports_(std::move(ports)),
      promo_(promo),
      backend_(backend),
      http_(std::make_unique<httplib::Server>()) {
    const int threads = std::max(1, config.httpThreads);
    http_->new_task_queue = [threads] { return new httplib::ThreadPool(static_cast<std::size_t>(threads)); };
    http_->set_payload_max_length(maxUploadBytes);
    http_->set_read_timeout(10, 0);
    http_->set_write_timeout(10, 0);
    // Small answers must not wait for Nagle's algorithm and the peer's delayed acknowledgement.
    http_->set_tcp_nodelay(true);
    // cpp-httplib holds a pool thread per open connection: keep-alive is kept short so that
    // idle connections give their threads back.
    http_->set_keep_alive_max_count(100);
    http_->set_keep_alive_timeout(2);
    Routes();
}

HttpSide::~HttpSide() {
    Stop();
}

std::optional<uint16_t> HttpSide::Start() {
    int port = config_.httpListen.port;
    if (port == 0) {
        port = http_->bind_to_any_port(config_.httpListen.host);
        if (port <= 0) return std::nullopt;
    } else if (!http_->bind_to_port(config_.httpListen.host, port)) {
        return std::nullopt;
    }
    thread_ = std::thread([this] { http_->listen_after_bind(); });
    return static_cast<uint16_t>(port);
}

void HttpSide::Stop() {
    if (thread_.joinable()) {
        http_->stop();
        thread_.join();
    }
}

bool HttpSide::AllowReport(const std::string& address) {
    const int64_t now = static_cast<int64_t>(std::time(nullptr));
    const std::lock_guard hold(reportLock_);
    if (reportTimes_.size() > 100000) reportTimes_.clear();  // a flood of addresses must not grow memory for ever
    std::vector<int64_t>& times = reportTimes_[address];
    std::erase_if(times, [now](int64_t t) { return now - t >= 60; });
    if (times.size() >= reportsPerMinute) return false;
    times.push_back(now);
    return true;
}

void HttpSide::Routes() {
    http_->set_pre_routing_handler([](const httplib::Request& request, httplib::Response& response) {
        if (request.target.size() > maxTargetBytes) {
            Reply(response, 414, "TooLong");
            return httplib::Server::HandlerResponse::Handled;
        }
        // Only the picture upload carries a body of any size; the shared cap is the upload's.
        const std::string length = request.get_header_value("Content-Length");
        const auto bodyBytes = ParseDecimal<std::size_t>(length);
        if (request.path != "/index.php" && !length.empty() && (!bodyBytes || *bodyBytes > maxOtherBodyBytes)) {
            Reply(response, 413, "TooLarge");
            return httplib::Server::HandlerResponse::Handled;
        }
        return httplib::Server::HandlerResponse::Unhandled;
    });

    http_->Get("/slist.txt", [this](const httplib::Request&, httplib::Response& response) {
        response.set_content(PortList(ports_), "text/plain; charset=us-ascii");
    });

    http_->Post("/index.php", [this](const httplib::Request& request, httplib::Response& response) {
        if (request.body.size() > maxUploadBytes) return Reply(response, 413, "TooLarge");
        const httplib::MultipartFormData* picture = nullptr;
        for (const auto& [name, part] : request.files) {
            if (name == "image" && !part.filename.empty()) picture = &part;
        }
        const auto userId =
            request.has_file("userid") ? ParseDecimal<int32_t>(request.get_file_value("userid").content) : std::nullopt;
        const auto token =
            request.has_file("hash") ? ParseDecimal<int64_t>(request.get_file_value("hash").content) : std::nullopt;
        if (!userId || !token || picture == nullptr) return Reply(response, 400, "BadRequest");
        if (!backend_.TakeUploadToken(*userId, *token)) {
            LogWarning("http: upload for account {} refused: bad upload token", *userId);
            return Reply(response, 403, "Forbidden");
        }
        auto jpeg = CheckAndReencodeJpeg(
            std::span(reinterpret_cast<const uint8_t*>(picture->content.data()), picture->content.size()));
        if (!jpeg) {
            LogWarning("http: upload for account {} refused: not a usable JPEG", *userId);
            return Reply(response, 415, "NotJpeg");
        }
        switch (backend_.StorePicture(*userId, std::move(*jpeg))) {
            case UploadVerdict::Stored: return Reply(response, 200, "OK");
            case UploadVerdict::TooMany: return Reply(response, 429, "TooMany");
            case UploadVerdict::Failed: return Reply(response, 500, "Failed");
        }
    });

    http_->Get(R"(/Avatars/(-?[0-9]{1,10})\.jpg)", [this](const httplib::Request& request,
                                                          httplib::Response& response) {
        const auto accountId = ParseDecimal<int32_t>(request.matches[1]);
        const auto picture = accountId && *accountId > 0 ? backend_.Picture(*accountId) : nullptr;
        if (!picture) return Reply(response, 404, "NotFound");
        // Built by appending: GCC 12 warns falsely (-Wrestrict) on "\"" + std::string.
        std::string etag = "\"";
        etag.append(std::to_string(picture->version)).append("\"");
        response.set_header("Cache-Control", "no-cache");
        response.set_header("ETag", etag);
        if (request.get_header_value("If-None-Match") == etag) {
            response.status = 304;
            return;
        }
        response.set_content(reinterpret_cast<const char*>(picture->jpeg.data()), picture->jpeg.size(), "image/jpeg");
    });

    const auto feed = [this](PromoFeed which) {
        return [this, which](const httplib::Request& request, httplib::Response& response) {
            const std::string language = AcceptedLanguage(request.get_param_value("language"));
            const std::string bundle = request.get_param_value("bundlename");
            response.set_content(promo_.Document(which, language, IsBundleName(bundle) ? bundle : ""),
                                 "text/xml; charset=utf-8");
        };
    };
    http_->Get("/BannerXMLOut.php", feed(PromoFeed::Banner));
    http_->Get("/CrossPromotionXMLOut.php", feed(PromoFeed::CrossLinks));
    http_->Get("/PushCampaignXMLOut.php", feed(PromoFeed::Push));

    http_->Get(R"(/promo/img/([A-Za-z0-9._-]{1,64}))",
               [this](const httplib::Request& request, httplib::Response& response) {
                   const auto image = promo_.Image(request.matches[1].str());
                   if (!image) return Reply(response, 404, "NotFound");
                   const std::string name = request.matches[1].str();
                   const char* type = name.ends_with(".png")   ? "image/png"
                                      : name.ends_with(".jpg") ? "image/jpeg"
                                                               : "application/octet-stream";
                   response.set_content(*image, type);
               });

    http_->Get("/ReportReceiver.php", [this](const httplib::Request& request, httplib::Response& response) {
        Reply(response, 200, "OK");
        const std::string type = request.get_param_value("ReportType");
        const std::string bundle = request.get_param_value("BundleName");
        std::string subject = request.get_param_value("PushCampaignId");
        if (subject.empty()) subject = request.get_param_value("TargetBundleName");
        if (!IsReportType(type) || !IsBundleName(bundle) || subject.size() > maxReportValueBytes) return;
        if (!subject.empty() && !IsBundleName(subject)) return;
        if (!AllowReport(request.remote_addr)) return;
        ReportKey key;
        key.day = static_cast<int64_t>(std::time(nullptr)) / 86400;
        key.platform = AcceptedPlatform(request.get_param_value("platform"));
        key.language = AcceptedLanguage(request.get_param_value("language"));
        key.bundle = bundle;
        key.type = type;
        key.subject = subject;
        backend_.CountReport(key);
    });
}

}  // namespace LettrixServer
