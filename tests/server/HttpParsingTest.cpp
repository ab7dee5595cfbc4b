// The HTTP side's parsing without a socket: requests cut by llhttp within the limits, at their
// exact bounds and however the bytes arrive, and the upload's multipart form.
#include "server/HttpRequestParser.h"
#include "server/MultipartForm.h"

#include <gtest/gtest.h>

namespace LettrixServer {
namespace {

// Gives the parser a body cap by path, small enough for a test to pass it with a few bytes. The
// match is on the exact path, so the query has to be cut off first: "hello world" sent to
// /big?x=... is 11 bytes, over the default 10 but within the 100 of /big.
std::size_t SmallCap(std::string_view path) {
    return path == "/big" ? 100 : 10;
}

// Every request in the bytes, fed in pieces of the given size; the failure status ends the list.
struct Parsed {
    std::vector<HttpRequest> requests;
    int failure = 0;
};
// Plays a connection's read loop: a piece is added to the pending bytes, the parser takes what it
// can, and the rest stays for the next round. The piece size must be above zero, or the outer loop
// would not advance.
Parsed ParseAll(std::string_view bytes, std::size_t piece) {
    HttpRequestParser parser(&SmallCap);
    Parsed parsed;
    std::string pending;
    for (std::size_t at = 0; at < bytes.size() && parsed.failure == 0; at += piece) {
        pending.append(bytes.substr(at, piece));
        for (;;) {
            std::size_t used = 0;
            const auto state = parser.Feed(pending, used);
            // Taken bytes go before the state is looked at, so after a complete request the
            // pending bytes begin with the next one.
            pending.erase(0, used);
            if (state == HttpRequestParser::State::Failed) {
                parsed.failure = parser.FailureStatus();
                break;
            }
            if (state == HttpRequestParser::State::NeedMore) break;
            // The request is stored before Next(), which readies the parser for the following one.
            parsed.requests.push_back(parser.Request());
            parser.Next();
            // Bytes left over may hold a whole further request, so the inner loop goes round again
            // without waiting for another piece.
            if (pending.empty()) break;
        }
    }
    return parsed;
}

TEST(HttpRequestParser, CutsPipelinedRequestsAlikeHoweverTheBytesArrive) {
    // In the first target %41 is "A" and + is a space, hence "A b"; in the second %2D is "-". The
    // chunks of 5 and 6 bytes join into one body of 11. X-Twice comes back in lower case to show
    // that both spellings are the same header.
    const std::string bytes =
        "POST /big?x=%41+b&flag&x=later HTTP/1.1\r\nHost: h\r\nX-Twice: 1\r\nTransfer-Encoding: chunked\r\n"
        "x-twice: 2\r\n\r\n"
        "5\r\nhello\r\n6\r\n world\r\n0\r\n\r\n"
        "GET /Avatars/%2D7.jpg HTTP/1.0\r\nIf-None-Match: \"5\"\r\nX-Empty:\r\n\r\n";
    // The whole text at once tests pipelining; pieces of 7 and of 1 cut through names, escapes,
    // line ends and chunk sizes, and must give the same two requests.
    for (const std::size_t piece : {bytes.size(), std::size_t{7}, std::size_t{1}}) {
        SCOPED_TRACE(piece);
        const Parsed parsed = ParseAll(bytes, piece);
        EXPECT_EQ(parsed.failure, 0);
        // An assertion that ends the test, since the lines below index both requests.
        ASSERT_EQ(parsed.requests.size(), 2u);
        const HttpRequest& post = parsed.requests[0];
        EXPECT_EQ(post.method, "POST");
        EXPECT_EQ(post.path, "/big");
        EXPECT_EQ(post.Param("x"), "A b");  // a repeated key or header: the first one counts
        EXPECT_EQ(post.Header("X-Twice"), "1");
        // A key without "=" is still entered, so the test asks for its presence, not a value.
        EXPECT_EQ(post.params.count("flag"), 1u);
        EXPECT_EQ(post.body, "hello world");
        EXPECT_EQ(post.Header("host"), "h");  // header names are case-blind
        const HttpRequest& get = parsed.requests[1];
        EXPECT_EQ(get.method, "GET");
        EXPECT_EQ(get.path, "/Avatars/-7.jpg");
        EXPECT_EQ(get.minorVersion, 0);
        EXPECT_EQ(get.Header("If-None-Match"), "\"5\"");
        EXPECT_EQ(get.headers.count("X-Empty"), 1u);
    }
}

TEST(HttpRequestParser, KeepsEachLimitToTheByte) {
    // The header block counts each line as name, ": ", value and its line end.
    const auto withHeaderBlock = [](std::size_t bytes) {
        // The name, ": " and the line end take 1 + 2 + 2 = 5 bytes, so a block of 8192 needs 8187
        // letters. The closing blank line is not counted. A size below 5 would wrap round.
        return "GET / HTTP/1.1\r\nX: " + std::string(bytes - 5, 'a') + "\r\n\r\n";
    };
    struct Case {
        const char* name;
        std::string bytes;
        int failure;  // 0: served
    };
    // The slash counts towards the target: 1 + 2047 is 2048 and passes, 1 + 2048 gets 414. The
    // declared length of 11 comes with no body, so 413 must follow from the head alone. The chunk
    // size "b" is hexadecimal for 11, one over the cap of 10.
    const std::vector<Case> cases = {
        {"a target of 2 KiB", "GET /" + std::string(2047, 'a') + " HTTP/1.1\r\n\r\n", 0},
        {"a target of 2 KiB and one byte", "GET /" + std::string(2048, 'a') + " HTTP/1.1\r\n\r\n", 414},
        {"a header block of 8 KiB", withHeaderBlock(8192), 0},
        {"a header block of 8 KiB and one byte", withHeaderBlock(8193), 431},
        {"a body at the path's cap", "POST /big HTTP/1.1\r\nContent-Length: 100\r\n\r\n" + std::string(100, 'b'), 0},
        {"a body over the path's cap", "POST /small HTTP/1.1\r\nContent-Length: 11\r\n\r\n", 413},
        {"chunks over the path's cap",
         "POST /small HTTP/1.1\r\nTransfer-Encoding: chunked\r\n\r\nb\r\n" + std::string(11, 'c') + "\r\n0\r\n\r\n",
         413},
        {"a length that is no number", "POST /big HTTP/1.1\r\nContent-Length: 1x\r\n\r\n", 400},
        {"a bare line feed", "GET / HTTP/1.1\r\nX: y\nZ: w\r\n\r\n", 400},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Parsed parsed = ParseAll(c.bytes, c.bytes.size());
        EXPECT_EQ(parsed.failure, c.failure);
    }
}

TEST(HttpRequestParser, TellsWhatTheHeadPromisesBeforeTheBody) {
    HttpRequestParser parser(&SmallCap);
    // The head declares 40 bytes, within the cap of 100 for /big, and none of them are sent. The
    // capital in "100-Continue" checks that the value is matched without regard to case.
    const std::string head = "POST /big HTTP/1.1\r\nContent-Length: 40\r\nExpect: 100-Continue\r\n\r\n";
    std::size_t used = 0;
    EXPECT_FALSE(parser.HasBegun());
    EXPECT_EQ(parser.Feed(head.substr(0, 3), used), HttpRequestParser::State::NeedMore);
    EXPECT_TRUE(parser.HasBegun());
    EXPECT_FALSE(parser.IsHeadComplete());
    // Goes on from the fourth byte, as the first three were handed over above. The answer is still
    // NeedMore although the head is complete, because the body is outstanding; IsHeadComplete()
    // tells the two apart.
    EXPECT_EQ(parser.Feed(head.substr(3), used), HttpRequestParser::State::NeedMore);
    EXPECT_TRUE(parser.IsHeadComplete());
    EXPECT_TRUE(parser.ExpectsContinue());
    EXPECT_EQ(parser.DeclaredBodyBytes(), 40u);
}

TEST(MultipartForm, CutsTheAppsUploadIntoItsParts) {
    // The third part repeats the name "image" and spells its header in lower case. The parts come
    // back as a list in body order, so the repeat neither replaces nor joins the first.
    const std::string body =
        "--XyZ\r\nContent-Disposition: form-data; name=\"image\"; filename=\"avatar.jpg\"\r\nContent-Type: "
        "image/jpg\r\n\r\n\xFF\xD8\r\n--Xy\r\n--XyZ\r\nContent-Disposition: form-data; name=\"userid\"\r\n\r\n42\r\n"
        "--XyZ\r\ncontent-disposition: form-data; name=\"image\"\r\n\r\navatar.jpg\r\n--XyZ--\r\n";
    // The boundary may stand bare or in quotes; the quotes are not part of it.
    for (const char* type : {"multipart/form-data; boundary=XyZ", "multipart/form-data; boundary=\"XyZ\""}) {
        SCOPED_TRACE(type);
        const auto parts = ParseMultipartForm(type, body);
        ASSERT_TRUE(parts.has_value());
        ASSERT_EQ(parts->size(), 3u);
        EXPECT_EQ((*parts)[0].name, "image");
        EXPECT_EQ((*parts)[0].fileName, "avatar.jpg");
        EXPECT_EQ((*parts)[0].contentType, "image/jpg");
        EXPECT_EQ((*parts)[0].content, "\xFF\xD8\r\n--Xy");  // a near-boundary inside the content stays
        EXPECT_EQ((*parts)[1].name, "userid");
        EXPECT_EQ((*parts)[1].content, "42");
        EXPECT_EQ((*parts)[2].fileName, "");
    }
}

TEST(MultipartForm, RefusesWhatIsNoFormOfItsBoundary) {
    struct Case {
        const char* name;
        const char* type;
        std::string body;
    };
    // A well-formed part without the closing boundary. Cases that append "--b--" to it have a
    // sound body, so what gets them refused is the type or the boundary named there.
    const std::string part = "--b\r\nContent-Disposition: form-data; name=\"a\"\r\n\r\n1\r\n";
    const std::vector<Case> cases = {
        {"not a form", "text/plain", part + "--b--\r\n"},
        {"no boundary", "multipart/form-data", part + "--b--\r\n"},
        {"no closing boundary", "multipart/form-data; boundary=b", part},
        {"no boundary in the body", "multipart/form-data; boundary=c", part + "--b--\r\n"},
        {"a part without a name", "multipart/form-data; boundary=b", "--b\r\nContent-Type: x\r\n\r\n1\r\n--b--\r\n"},
        {"a part that is not form data", "multipart/form-data; boundary=b",
         "--b\r\nContent-Disposition: attachment; name=\"a\"\r\n\r\n1\r\n--b--\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(ParseMultipartForm(c.type, c.body).has_value());
    }
}

}  // namespace
}  // namespace LettrixServer
