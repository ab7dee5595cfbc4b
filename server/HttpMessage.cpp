// The answer's wire form is the one the app has always been given: no Date or Server header,
// a Content-Length on every answer, "Keep-Alive: timeout=2, max=100" unless the connection
// closes, and the headers sorted without regard to case.
#include "server/HttpMessage.h"

#include <algorithm>
#include <cctype>

namespace LettrixServer {
namespace {

// Does the text work around an HTTP exchange: finding headers and parameters by name, decoding
// URLs and queries, and building the bytes of an answer. Case-blind comparisons go through Lower,
// which takes an unsigned char because std::tolower is undefined for most negative values.
// ParseQuery cuts a query into pairs and decodes both halves with DecodeUrl, while Header and
// Param look values up through FirstValue. On the way out, WireResponse completes the headers of a
// response and joins them with the status line and body.
unsigned char Lower(unsigned char c) {
    return static_cast<unsigned char>(std::tolower(c));
}

int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

}  // namespace

// Names that differ only in case are neither less than the other, so a map with this order treats
// them as equal keys.
bool CaseBlindLess::operator()(std::string_view a, std::string_view b) const {
    return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        return Lower(static_cast<unsigned char>(x)) < Lower(static_cast<unsigned char>(y));
    });
}

bool IsSameCaseBlind(std::string_view a, std::string_view b) {
    // The size test comes first because std::equal gets no end for b and would read past a shorter
    // one.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return Lower(static_cast<unsigned char>(x)) == Lower(static_cast<unsigned char>(y));
           });
}

namespace {

// The value first given for the key: equal keys keep their order, the first is the lower bound.
template <typename Map>
std::string FirstValue(const Map& map, std::string_view key) {
    const auto found = map.lower_bound(std::string(key));
    // lower_bound stops at the next greater key when this one is absent, hence the second test. An
    // absent key and an empty value both give an empty string.
    return found == map.end() || map.key_comp()(std::string(key), found->first) ? std::string() : found->second;
}

}  // namespace

std::string HttpRequest::Header(std::string_view name) const {
    return FirstValue(headers, name);
}

std::string HttpRequest::Param(std::string_view name) const {
    return FirstValue(params, name);
}

HttpResponse HttpResponse::Word(int status, std::string_view word) {
    HttpResponse response;
    response.status = status;
    response.SetContent(std::string(word), "text/plain; charset=us-ascii");
    return response;
}

void HttpResponse::SetContent(std::string bytes, std::string_view contentType) {
    body = std::move(bytes);
    headers["Content-Type"] = std::string(contentType);
}

// Decodes in one pass, so "a+b%2Bc" with plusAsSpace gives "a b+c": the escaped plus is not turned
// into a space. Malformed or cut-off escapes, such as %zz or a final %4, stay as they are.
std::string DecodeUrl(std::string_view text, bool plusAsSpace) {
    std::string decoded;
    decoded.reserve(text.size());
    for (std::size_t k = 0; k < text.size(); ++k) {
        const char c = text[k];
        if (c == '%' && k + 2 < text.size()) {
            const int high = HexValue(text[k + 1]);
            const int low = HexValue(text[k + 2]);
            if (high >= 0 && low >= 0) {
                decoded.push_back(static_cast<char>(high * 16 + low));
                k += 2;
                continue;
            }
        }
        decoded.push_back(plusAsSpace && c == '+' ? ' ' : c);
    }
    return decoded;
}

// Splits before decoding, so an escaped & or = stays inside its key or value. Empty pairs are
// skipped, "a" gets an empty value, and "a=b=c" gives the key a the value "b=c".
std::multimap<std::string, std::string> ParseQuery(std::string_view query) {
    std::multimap<std::string, std::string> params;
    std::size_t start = 0;
    while (start <= query.size()) {
        const std::size_t end = std::min(query.find('&', start), query.size());
        const std::string_view pair = query.substr(start, end - start);
        if (!pair.empty()) {
            const std::size_t equals = pair.find('=');
            const std::string_view key = pair.substr(0, equals);
            const std::string_view value =
                equals == std::string_view::npos ? std::string_view() : pair.substr(equals + 1);
            params.emplace(DecodeUrl(key, true), DecodeUrl(value, true));
        }
        // After the last pair, end is the query's size, so start becomes size + 1 and the loop
        // stops.
        start = end + 1;
    }
    return params;
}

const char* StatusText(int status) {
    switch (status) {
        case 100: return "Continue";
        case 200: return "OK";
        case 304: return "Not Modified";
        case 400: return "Bad Request";
        case 403: return "Forbidden";
        case 404: return "Not Found";
        case 408: return "Request Timeout";
        case 413: return "Payload Too Large";
        case 414: return "URI Too Long";
        case 415: return "Unsupported Media Type";
        case 429: return "Too Many Requests";
        case 431: return "Request Header Fields Too Large";
        case 500: return "Internal Server Error";
        case 503: return "Service Unavailable";
        default: return "Unknown";
    }
}

// Takes the response by value, so the headers added here do not reach the caller's object.
std::string WireResponse(HttpResponse response, const WireOptions& options) {
    if (options.isClosing) {
        response.headers["Connection"] = "close";
    } else {
        response.headers["Keep-Alive"] = options.keepAlive;
    }
    if (!response.body.empty() && !response.headers.contains("Content-Type"))
        response.headers["Content-Type"] = "text/plain";
    // Set for HEAD as well, where it gives the length of the body that is left out below.
    response.headers["Content-Length"] = std::to_string(response.body.size());
    // try_emplace keeps a value that the response already carries.
    if (options.isHead) response.headers.try_emplace("Accept-Ranges", "bytes");
    std::string wire = "HTTP/1.1 " + std::to_string(response.status) + " " + StatusText(response.status) + "\r\n";
    for (const auto& [name, value] : response.headers) wire.append(name).append(": ").append(value).append("\r\n");
    wire.append("\r\n");
    if (!options.isHead) wire.append(response.body);
    return wire;
}

}  // namespace LettrixServer
