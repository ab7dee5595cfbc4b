// Cuts HTTP/1.x requests out of a connection's bytes with llhttp, one at a time, within the
// HTTP side's limits: the request target at most 2 KiB (else 414), the header block at most
// 8 KiB (else 431), a Content-Length that is a number (else 400) and a body within the cap of
// the request's path (else 413), the last two known as soon as the head is in.
#pragma once
#include "server/HttpMessage.h"

#include <cstddef>
#include <memory>
#include <string_view>

namespace LettrixServer {

inline constexpr std::size_t maxRequestTargetBytes = 2048;
inline constexpr std::size_t maxHeaderBlockBytes = 8 * 1024;

class HttpRequestParser {
public:
    enum class State { NeedMore, Complete, Failed };
    using BodyCap = std::size_t (*)(std::string_view path);

    explicit HttpRequestParser(BodyCap bodyCap);
    ~HttpRequestParser();
    HttpRequestParser(const HttpRequestParser&) = delete;
    HttpRequestParser& operator=(const HttpRequestParser&) = delete;

    // Parses what arrived. used tells how much was taken: a complete request stops at its own
    // end, and the rest is the start of the next one (fed again after Next).
    State Feed(std::string_view bytes, std::size_t& used);
    // Ready for the next request on the same connection.
    void Next();

    bool HasBegun() const;                  // a byte of the current request has arrived
    bool IsHeadComplete() const;            // its head is in; its body may follow
    bool ExpectsContinue() const;           // the head asked for "100 Continue" before its body
    std::size_t DeclaredBodyBytes() const;  // Content-Length, or the path's cap for a chunked body
    bool IsUpgrade() const;                 // asked to switch protocols: served, then the connection closes
    int FailureStatus() const;              // after Failed: 400, 413, 414 or 431
    HttpRequest& Request();

private:
    struct Parser;
    std::unique_ptr<Parser> parser_;
};

}  // namespace LettrixServer
