// llhttp's callbacks fill the request; returning an error from one stops the parse at once, so
// an oversized target, header block or body is never held in full.
#include "server/HttpRequestParser.h"

#include <llhttp.h>

#include <algorithm>
#include <array>

namespace LettrixServer {

// Turns the bytes of one connection into HttpRequest objects by way of llhttp callbacks. Feed runs
// llhttp over a buffer; the callbacks find their Parser through llhttp's data pointer, gather
// target, headers and body into request, and leave a status in failure when a limit is broken.
// OnHeadComplete sits between headers and body: it derives path and params and fixes the body cap
// that on_body then enforces. After Complete the caller reads Request() and must call Next before
// feeding the bytes that follow, because llhttp stays paused until then.
struct HttpRequestParser::Parser {
    llhttp_t llhttp{};
    BodyCap bodyCap = nullptr;
    HttpRequest request;
    std::string field;
    std::string value;
    std::size_t headerBytes = 0;
    // The cap for the current request, which bodyCap works out from its path; it is 0 until the
    // head is complete.
    std::size_t bodyCap_ = 0;
    std::size_t declaredBody = 0;
    bool hasBegun = false;
    bool isHeadComplete = false;
    bool isUpgrade = false;
    bool isRefused = false;
    int failure = 400;

    static Parser& Of(llhttp_t* llhttp) { return *static_cast<Parser*>(llhttp->data); }

    // Any error return stops the parse; llhttp names it after the callback, failure keeps ours.
    int Fail(int status) {
        failure = status;
        isRefused = true;
        return -1;
    }

    // Leaves llhttp and bodyCap alone, as they belong to the connection. State kept per request
    // must be cleared here or it leaks into the next one: a leftover headerBytes would count the
    // earlier request's headers against the new block.
    void Reset() {
        request = HttpRequest{};
        field.clear();
        value.clear();
        headerBytes = 0;
        bodyCap_ = 0;
        declaredBody = 0;
        hasBegun = false;
        isHeadComplete = false;
        isUpgrade = false;
        isRefused = false;
        failure = 400;
    }

    // A piece of a header's name or value, within the header block's cap.
    int AddHeaderBytes(std::string& into, std::string_view bytes) {
        headerBytes += bytes.size();
        if (headerBytes > maxHeaderBlockBytes) return Fail(431);
        into.append(bytes);
        return 0;
    }

    int OnHeadComplete() {
        isHeadComplete = true;
        if (llhttp.http_major != 1 || llhttp.http_minor > 1) return Fail(400);
        request.minorVersion = llhttp.http_minor;
        request.method = llhttp_method_name(static_cast<llhttp_method_t>(llhttp.method));
        static constexpr std::array<std::string_view, 10> methods = {"GET",     "HEAD",    "POST",  "PUT",   "DELETE",
                                                                     "CONNECT", "OPTIONS", "TRACE", "PATCH", "PRI"};
        if (std::find(methods.begin(), methods.end(), request.method) == methods.end()) return Fail(400);
        const std::size_t question = request.target.find('?');
        // The split comes before the decoding, so a %3F in the path does not start a query. In
        // "/a%3Fb?x=1" the question mark is found at 6, the path becomes "/a?b" and the query is
        // "x=1".
        request.path = DecodeUrl(std::string_view(request.target).substr(0, question), false);
        if (question != std::string::npos)
            request.params = ParseQuery(std::string_view(request.target).substr(question + 1));
        bodyCap_ = bodyCap(request.path);
        // A chunked body has no length up front, so the cap stands in for it; on_body counts the
        // real bytes.
        if ((llhttp.flags & F_CHUNKED) != 0) declaredBody = bodyCap_;
        if ((llhttp.flags & F_CONTENT_LENGTH) != 0) {
            // Compared in llhttp's own 64-bit type before the cast below, so a huge length cannot
            // shrink to fit under the cap.
            if (llhttp.content_length > bodyCap_) return Fail(413);
            declaredBody = static_cast<std::size_t>(llhttp.content_length);
        }
        isUpgrade = llhttp.upgrade != 0;
        return 0;
    }

    static const llhttp_settings_t& Settings() {
        static const llhttp_settings_t settings = [] {
            llhttp_settings_t s;
            llhttp_settings_init(&s);
            s.on_message_begin = [](llhttp_t* p) {
                Of(p).hasBegun = true;
                return 0;
            };
            s.on_url = [](llhttp_t* p, const char* at, std::size_t length) {
                Parser& self = Of(p);
                // A target that spans two buffers arrives in pieces, so the sum is checked and not
                // the piece alone.
                if (self.request.target.size() + length > maxRequestTargetBytes) return self.Fail(414);
                self.request.target.append(at, length);
                return 0;
            };
            s.on_header_field = [](llhttp_t* p, const char* at, std::size_t length) {
                Parser& self = Of(p);
                return self.AddHeaderBytes(self.field, std::string_view(at, length));
            };
            s.on_header_value = [](llhttp_t* p, const char* at, std::size_t length) {
                Parser& self = Of(p);
                return self.AddHeaderBytes(self.value, std::string_view(at, length));
            };
            s.on_header_value_complete = [](llhttp_t* p) {
                Parser& self = Of(p);
                // With these, "Host: a" counts 4 + 1 + 4 = 9 bytes, as many as it takes on the
                // wire. Headers with empty names or values therefore use up the cap too.
                self.headerBytes += 4;  // ": " and the line end
                if (self.headerBytes > maxHeaderBlockBytes) return self.Fail(431);
                self.request.headers.emplace(std::move(self.field), std::move(self.value));
                // A moved-from string has no promised content, and the next header is appended to
                // these two.
                self.field.clear();
                self.value.clear();
                return 0;
            };
            s.on_headers_complete = [](llhttp_t* p) { return Of(p).OnHeadComplete(); };
            s.on_body = [](llhttp_t* p, const char* at, std::size_t length) {
                Parser& self = Of(p);
                if (self.request.body.size() + length > self.bodyCap_) return self.Fail(413);
                self.request.body.append(at, length);
                return 0;
            };
            // One request at a time: the parse stops at its end.
            s.on_message_complete = [](llhttp_t*) { return static_cast<int>(HPE_PAUSED); };
            return s;
        }();
        return settings;
    }
};

HttpRequestParser::HttpRequestParser(BodyCap bodyCap) : parser_(std::make_unique<Parser>()) {
    parser_->bodyCap = bodyCap;
    llhttp_init(&parser_->llhttp, HTTP_REQUEST, &Parser::Settings());
    // Set after llhttp_init, which wipes the whole llhttp_t. The pointer stays good because the
    // Parser lives on the heap and the class cannot be copied.
    parser_->llhttp.data = parser_.get();
}

// Defined here, where Parser is a complete type, as unique_ptr needs that to delete it.
HttpRequestParser::~HttpRequestParser() = default;

HttpRequestParser::State HttpRequestParser::Feed(std::string_view bytes, std::size_t& used) {
    const llhttp_errno_t status = llhttp_execute(&parser_->llhttp, bytes.data(), bytes.size());
    used = bytes.size();
    switch (status) {
        case HPE_OK: return State::NeedMore;
        case HPE_PAUSED:
        case HPE_PAUSED_UPGRADE:
            // The error position points into the buffer just fed, so the difference is the length
            // this request took of it.
            used = static_cast<std::size_t>(llhttp_get_error_pos(&parser_->llhttp) - bytes.data());
            if (status == HPE_PAUSED_UPGRADE) parser_->isUpgrade = true;
            return State::Complete;
        default:
            if (!parser_->isRefused) parser_->failure = 400;  // malformed: llhttp's own verdict
            return State::Failed;
    }
}

void HttpRequestParser::Next() {
    parser_->Reset();
    // Lifts HPE_PAUSED only. After an upgrade pause or a failure llhttp keeps its state, and
    // further bytes do not start a new request.
    llhttp_resume(&parser_->llhttp);
}

bool HttpRequestParser::HasBegun() const {
    return parser_->hasBegun;
}

bool HttpRequestParser::IsHeadComplete() const {
    return parser_->isHeadComplete;
}

bool HttpRequestParser::ExpectsContinue() const {
    return parser_->isHeadComplete && parser_->request.minorVersion == 1 && DeclaredBodyBytes() > 0 &&
           IsSameCaseBlind(parser_->request.Header("Expect"), "100-continue");
}

std::size_t HttpRequestParser::DeclaredBodyBytes() const {
    return parser_->declaredBody;
}

bool HttpRequestParser::IsUpgrade() const {
    return parser_->isUpgrade;
}

int HttpRequestParser::FailureStatus() const {
    return parser_->failure;
}

HttpRequest& HttpRequestParser::Request() {
    return parser_->request;
}

}  // namespace LettrixServer
