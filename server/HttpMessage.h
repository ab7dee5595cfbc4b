// One HTTP request as the routes see it and one answer as they give it, with the wire form of
// the answer: the status line, the headers in case-blind alphabetical order and the body.
#pragma once
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace LettrixServer {

struct CaseBlindLess {
    bool operator()(std::string_view a, std::string_view b) const;
};
bool IsSameCaseBlind(std::string_view a, std::string_view b);

using HttpHeaders = std::multimap<std::string, std::string, CaseBlindLess>;

struct HttpRequest {
    std::string method;                              // "GET", "HEAD", "POST", ...
    std::string target;                              // as sent: the path and the query
    std::string path;                                // the target's path, %-decoded
    std::multimap<std::string, std::string> params;  // the query, decoded
    HttpHeaders headers;
    std::string body;
    int minorVersion = 1;  // HTTP/1.0 or HTTP/1.1
    std::string remoteAddress;

    // The first value of a header or a query key, "" when there is none.
    std::string Header(std::string_view name) const;
    std::string Param(std::string_view name) const;
};

struct HttpResponse {
    int status = 200;
    std::map<std::string, std::string, CaseBlindLess> headers;
    std::string body;

    // A one-word answer of the server's own ("OK", "NotFound", ...).
    static HttpResponse Word(int status, std::string_view word);
    void SetContent(std::string bytes, std::string_view contentType);
};

// "%41+b" becomes "A b" (or "A+b" without plusAsSpace); a broken escape stays as it is.
std::string DecodeUrl(std::string_view text, bool plusAsSpace);
// "a=1&b=x%20y" becomes {a: 1, b: x y}; a key without "=" has the value "".
std::multimap<std::string, std::string> ParseQuery(std::string_view query);

const char* StatusText(int status);

struct WireOptions {
    bool isHead = false;     // the head only, with Accept-Ranges
    bool isClosing = false;  // "Connection: close" instead of the keep-alive header
    std::string keepAlive;   // the Keep-Alive header's value
};
// The bytes of an answer.
std::string WireResponse(HttpResponse response, const WireOptions& options);

}  // namespace LettrixServer
