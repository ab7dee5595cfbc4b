// HTTP routes. No request value ever becomes part of a path: pictures are looked up by account
// number, promo pictures in a list made at start, feed files by whitelisted language.
#include "server/HttpSide.h"

#include "server/JpegCheck.h"
#include "server/MakerPages.h"
#include "server/MultipartForm.h"
#include "server/Offload.h"
#include "server/ServerLog.h"

#include <charconv>
#include <ctime>

namespace LettrixServer {
namespace {

// Matches a parsed request to its answer and enforces what each route accepts. Route compares the
// decoded path, hands the picture upload and download to coroutines that wait on the backend, and
// answers the rest directly from the port list, the promo feeds, the pages and the metrics. The
// helpers at the top turn request text into checked numbers and names, so the handlers work on
// values that have passed a pattern. BodyCapOf is the link to the parser, which applies it before
// a request gets here. The report counts in reportTimes_ are the only state these handlers change
// in HttpSide itself.
constexpr std::size_t maxUploadBytes = 512 * 1024;
constexpr std::size_t maxOtherBodyBytes = 8 * 1024;
constexpr std::size_t maxReportValueBytes = 128;
constexpr std::size_t reportsPerMinute = 60;

// The whole text must be the number. from_chars takes no leading space or plus sign, a value too
// large for T sets error, and in "12a" end stops before last; each gives nullopt. A minus sign
// passes for signed types, so callers check the range themselves.
template <typename T>
std::optional<T> ParseDecimal(std::string_view text) {
    T value{};
    const char* first = text.data();
    const char* last = text.data() + text.size();
    const auto [end, error] = std::from_chars(first, last, value);
    if (text.empty() || error != std::errc{} || end != last) return std::nullopt;
    return value;
}

// A closed list, so that a sender cannot create counters under type names of its own.
bool IsReportType(const std::string& type) {
    return type == "PushShow" || type == "PushTransition" || type == "AppStart" || type == "CrosspromoTransition" ||
           type == "BannerTransition";
}

// "/Avatars/<n>.jpg" with n matching -?[0-9]{1,10}: the n.
std::optional<std::string_view> AvatarNumber(std::string_view path) {
    constexpr std::string_view prefix = "/Avatars/";
    constexpr std::string_view suffix = ".jpg";
    if (!path.starts_with(prefix) || !path.ends_with(suffix)) return std::nullopt;
    // The subtraction cannot go below zero: the prefix holds no dot, so prefix and suffix cannot
    // overlap. "/Avatars/.jpg" has 13 characters, 13 - 9 - 4 = 0, and the empty number is refused
    // below.
    const std::string_view number = path.substr(prefix.size(), path.size() - prefix.size() - suffix.size());
    const std::string_view digits = number.starts_with('-') ? number.substr(1) : number;
    // Ten digits can still exceed an int32_t: 9999999999 passes here and is turned down by
    // ParseDecimal in Route.
    if (digits.empty() || digits.size() > 10) return std::nullopt;
    for (const char c : digits) {
        if (c < '0' || c > '9') return std::nullopt;
    }
    // A view into path, sign included, so it must not outlive the caller's string.
    return number;
}

// "/promo/img/<name>" with a name of [A-Za-z0-9._-]{1,64}: the name.
std::optional<std::string> PromoPictureName(std::string_view path) {
    constexpr std::string_view prefix = "/promo/img/";
    if (!path.starts_with(prefix) || !IsPromoImageName(path.substr(prefix.size()))) return std::nullopt;
    return std::string(path.substr(prefix.size()));
}

}  // namespace

// The cap goes by path alone, whatever the method. Its argument is the decoded path, the same form
// Route compares, so both agree on which request is the upload.
std::size_t BodyCapOf(std::string_view path) {
    // Only the picture upload carries a body of any size.
    return path == "/index.php" ? maxUploadBytes : maxOtherBodyBytes;
}

// The coroutine holds request by reference across its waits, so the caller must keep it alive
// until the answer is there. HEAD takes the same way as GET and gets a full body here; leaving the
// body out is a matter of the wire form.
asio::awaitable<HttpResponse> HttpSide::Route(HttpRequest& request) {
    const bool isGet = request.method == "GET" || request.method == "HEAD";
    if (request.method == "POST" && request.path == "/index.php") co_return co_await Upload(request);
    if (isGet) {
        if (request.path == "/slist.txt") {
            HttpResponse response;
            response.SetContent(PortList(ports_), "text/plain; charset=us-ascii");
            co_return response;
        }
        if (const auto number = AvatarNumber(request.path)) {
            const auto accountId = ParseDecimal<int32_t>(*number);
            // The pattern lets "-5" and "0" through, but only positive numbers are looked up.
            if (!accountId || *accountId <= 0) co_return HttpResponse::Word(404, "NotFound");
            co_return co_await AvatarPicture(request, *accountId);
        }
        if (request.path == "/BannerXMLOut.php") co_return Feed(request, PromoFeed::Banner);
        if (request.path == "/CrossPromotionXMLOut.php") co_return Feed(request, PromoFeed::CrossLinks);
        if (request.path == "/PushCampaignXMLOut.php") co_return Feed(request, PromoFeed::Push);
        if (const auto name = PromoPictureName(request.path)) co_return PromoPicture(*name);
        if (request.path == "/ReportReceiver.php") co_return Report(request);
        if (request.path == "/ads/feed.xml") co_return Feed(request, PromoFeed::HouseAds);
        if (request.path == "/privacypolicy.php") co_return HtmlPage(PrivacyPolicyPage());
        if (request.path == "/rate.html") co_return HtmlPage(RatePage());
        if (request.path == "/games.html") co_return HtmlPage(GamesPage(promo_.DefaultList(PromoFeed::CrossLinks)));
        if (request.path == "/health") co_return Health();
        if (request.path == "/metrics") co_return Metrics(request);
    }
    // Also the answer to a known path with the wrong method, such as POST to /slist.txt. Unlike
    // the "NotFound" answers, it has no body.
    HttpResponse unknown;
    unknown.status = 404;
    co_return unknown;
}

asio::awaitable<HttpResponse> HttpSide::Upload(HttpRequest& request) {
    if (request.body.size() > maxUploadBytes) co_return HttpResponse::Word(413, "TooLarge");
    const auto parts = ParseMultipartForm(request.Header("Content-Type"), request.body);
    // These point into parts, which lives in the coroutine's frame and is not changed after the
    // loop, so they hold across the waits below.
    const FormPart* picture = nullptr;
    const FormPart* userField = nullptr;
    const FormPart* hashField = nullptr;
    // Two parts are named "image": the one with a file name is the picture.
    if (parts) {
        for (const FormPart& part : *parts) {
            // The last image part with a file name wins, while for userid and hash the first part
            // does.
            if (part.name == "image" && !part.fileName.empty()) picture = &part;
            if (part.name == "userid" && userField == nullptr) userField = &part;
            if (part.name == "hash" && hashField == nullptr) hashField = &part;
        }
    }
    const auto userId = userField ? ParseDecimal<int32_t>(userField->content) : std::nullopt;
    const auto token = hashField ? ParseDecimal<int64_t>(hashField->content) : std::nullopt;
    if (!userId || !token || picture == nullptr) co_return HttpResponse::Word(400, "BadRequest");
    // Checked before the JPEG work, so a request with a bad token costs no decoding.
    if (!backend_.TakeUploadToken(*userId, *token)) {
        LogWarning("http: upload for account {} refused: bad upload token", *userId);
        co_return HttpResponse::Word(403, "Forbidden");
    }
    auto check = [bytes = picture->content]() {
        return CheckAndReencodeJpeg(std::span(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()));
    };
    // Decoding and encoding take processor time, so they run on the picture pool while the network
    // loop goes on serving others.
    auto jpeg = co_await RunOn(pictureWork_.get_executor(), std::move(check));
    if (!jpeg) {
        LogWarning("http: upload for account {} refused: not a usable JPEG", *userId);
        co_return HttpResponse::Word(415, "NotJpeg");
    }
    // What is stored is the re-encoded picture, not the bytes that were sent. Failed leaves the
    // switch for the 500 below.
    switch (co_await backend_.StorePicture(*userId, std::move(*jpeg))) {
        case UploadVerdict::Stored: co_return HttpResponse::Word(200, "OK");
        case UploadVerdict::TooMany: co_return HttpResponse::Word(429, "TooMany");
        case UploadVerdict::Failed: break;
    }
    co_return HttpResponse::Word(500, "Failed");
}

asio::awaitable<HttpResponse> HttpSide::AvatarPicture(const HttpRequest& request, int32_t accountId) {
    const auto picture = co_await backend_.Picture(accountId);
    if (!picture) co_return HttpResponse::Word(404, "NotFound");
    HttpResponse response;
    // The quotes are part of an entity tag: version 7 gives "7" with its quotes, and a new version
    // gives a new tag.
    const std::string etag = "\"" + std::to_string(picture->version) + "\"";
    // no-cache lets a client keep the picture but makes it ask again before each use, which the
    // 304 below answers cheaply.
    response.headers["Cache-Control"] = "no-cache";
    response.headers["ETag"] = etag;
    // An exact comparison. A list of tags or a weak W/"7" does not match and gets the whole
    // picture, which is correct but longer.
    if (request.Header("If-None-Match") == etag) {
        response.status = 304;
        co_return response;
    }
    response.SetContent(std::string(picture->jpeg.begin(), picture->jpeg.end()), "image/jpeg");
    co_return response;
}

HttpResponse HttpSide::Feed(const HttpRequest& request, PromoFeed which) const {
    const std::string language = AcceptedLanguage(request.Param("language"));
    const std::string bundle = request.Param("bundlename");
    HttpResponse response;
    // A bundle name that fails the check is not passed on, yet the request is still answered with
    // a document.
    response.SetContent(promo_.Document(which, language, IsBundleName(bundle) ? bundle : ""),
                        "text/xml; charset=utf-8");
    return response;
}

HttpResponse HttpSide::HtmlPage(std::string page) {
    HttpResponse response;
    response.SetContent(std::move(page), "text/html; charset=utf-8");
    return response;
}

HttpResponse HttpSide::PromoPicture(const std::string& name) const {
    const auto image = promo_.Image(name);
    if (!image) return HttpResponse::Word(404, "NotFound");
    // The endings are compared with case, so "a.PNG" goes out as application/octet-stream.
    const char* type = name.ends_with(".png")   ? "image/png"
                       : name.ends_with(".jpg") ? "image/jpeg"
                                                : "application/octet-stream";
    HttpResponse response;
    response.SetContent(*image, type);
    return response;
}

HttpResponse HttpSide::Report(const HttpRequest& request) {
    // Always "OK": the app ignores the reply, and a refused report teaches a sender nothing.
    const HttpResponse ok = HttpResponse::Word(200, "OK");
    const std::string type = request.Param("ReportType");
    const std::string bundle = request.Param("BundleName");
    std::string subject = request.Param("PushCampaignId");
    // Both parameters feed the one subject field of the key; the campaign id goes first when both
    // are sent.
    if (subject.empty()) subject = request.Param("TargetBundleName");
    if (!IsReportType(type) || !IsBundleName(bundle) || subject.size() > maxReportValueBytes) return ok;
    if (!subject.empty() && !IsBundleName(subject)) return ok;
    // Comes after the checks on the values, so a malformed report does not use up the address's
    // allowance.
    if (!AllowReport(request.remoteAddress)) return ok;
    ReportKey key;
    // Whole days since the epoch in UTC: second 172799 falls in day 1 and 172800 in day 2.
    key.day = static_cast<int64_t>(std::time(nullptr)) / 86400;
    key.platform = AcceptedPlatform(request.Param("platform"));
    key.language = AcceptedLanguage(request.Param("language"));
    key.bundle = bundle;
    key.type = type;
    key.subject = subject;
    backend_.CountReport(key);
    return ok;
}

HttpResponse HttpSide::Health() const {
    // Live whenever it answers; ready once the store is open, until the server starts to stop.
    HttpResponse response;
    // Read once, so that the status and the text agree even if the flag changes meanwhile.
    const bool isReady = isReady_.load();
    response.status = isReady ? 200 : 503;
    response.SetContent(isReady ? "live ready\n" : "live\n", "text/plain; charset=us-ascii");
    return response;
}

HttpResponse HttpSide::Metrics(const HttpRequest& request) const {
    std::error_code error;
    const asio::ip::address from = asio::ip::make_address(request.remoteAddress, error);
    // An address that cannot be parsed counts as remote and is refused unless metricsRemote is
    // set.
    if (!config_.metricsRemote && (error || !from.is_loopback())) return HttpResponse::Word(403, "Forbidden");
    HttpResponse response;
    response.SetContent(metrics_.Text(), "text/plain; version=0.0.4; charset=utf-8");
    return response;
}

// A sliding window of 60 seconds per address. Refused reports are not recorded, so they do not
// prolong the wait: after 60 reports at second 1000, those up to 1059 are refused, and at 1060 the
// old ones drop out and the next passes.
bool HttpSide::AllowReport(const std::string& address) {
    const int64_t now = static_cast<int64_t>(std::time(nullptr));
    // This forgets the counts of all addresses at once, so each starts with a full allowance
    // again.
    if (reportTimes_.size() > 100000) reportTimes_.clear();  // a flood of addresses must not grow memory for ever
    std::vector<int64_t>& times = reportTimes_[address];
    std::erase_if(times, [now](int64_t t) { return now - t >= 60; });
    if (times.size() >= reportsPerMinute) return false;
    times.push_back(now);
    return true;
}

}  // namespace LettrixServer
