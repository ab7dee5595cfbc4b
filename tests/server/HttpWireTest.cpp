// The HTTP side's answers to the app's own requests, byte for byte: the app and the promo
// module have been reading exactly these, and a well-behaved client must keep getting them.
#include "tests/server/LoopbackFixture.h"
#include "tests/server/RawHttp.h"

#include "server/JpegCheck.h"

#include <filesystem>
#include <fstream>

namespace LettrixServer {
namespace {

using namespace LettrixGame;

// Carries its own line end, so expected answers are built by joining. "max" stays at 100 in each
// answer and does not count down as the connection is used.
constexpr const char* keepAlive = "Keep-Alive: timeout=2, max=100\r\n";
constexpr const char* plainText = "Content-Type: text/plain; charset=us-ascii\r\n";

// size() counts bytes, not letters, which is what Content-Length needs: a Cyrillic letter in a
// UTF-8 feed counts as two.
std::string Length(std::size_t bytes) {
    return "Content-Length: " + std::to_string(bytes) + "\r\n";
}

// A one-word answer of the server's own, as every route gives it.
std::string Word(const char* statusLine, std::string_view word) {
    // The status line comes in without its line end. The header order is part of the expectation:
    // length, type, then keep-alive. For the word "OK" the length is 2.
    return std::string(statusLine) + "\r\n" + Length(word.size()) + plainText + keepAlive + "\r\n" + std::string(word);
}

// The multipart form of the picture upload exactly as the app's HTTP client (libcurl) builds it.
std::string AppUpload(uint16_t port, int32_t accountId, const std::string& token, const std::string& jpeg) {
    // The dashes at its start belong to the boundary; the form puts two more in front of it.
    const std::string boundary = "------------------------1b2c3d4e5f607182";
    std::string body;
    // Appends one part to the body. The disposition is written as given, quotes included, and a
    // null type leaves the Content-Type line out. The line end after the value belongs to the next
    // boundary, not to the content.
    const auto part = [&](const char* disposition, const char* type, const std::string& value) {
        body += "--" + boundary + "\r\nContent-Disposition: form-data; " + disposition + "\r\n";
        if (type != nullptr) body += std::string("Content-Type: ") + type + "\r\n";
        body += "\r\n" + value + "\r\n";
    };
    part(R"(name="image"; filename="avatar.jpg")", "image/jpg", jpeg);
    part(R"(name="userid")", nullptr, std::to_string(accountId));
    part(R"(name="hash")", nullptr, token);
    part(R"(name="image")", nullptr, "avatar.jpg");
    // Two dashes after the boundary close the form; without them it would count as cut short.
    body += "--" + boundary + "--\r\n";
    // Put together last, because Content-Length needs the finished body.
    return "POST /index.php HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(port) +
           "\r\nUser-Agent: Lettrix\r\nAccept: */*\r\nContent-Length: " + std::to_string(body.size()) +
           "\r\nContent-Type: multipart/form-data; boundary=" + boundary + "\r\n\r\n" + body;
}

// Starts the server over one promo listing and one picture. There is no banner file, which gives
// the case of a feed without items.
class HttpWireTest : public LoopbackServerTest {
protected:
    void SetUp() override {
        const auto promo = server_.DataDir() / "promo";
        std::filesystem::create_directories(promo / "img");
        // Written without line breaks, in the very form the server gives out, so the expected feed
        // has the same text as this file.
        std::ofstream(promo / "crosslinks.xml")
            << R"(<?xml version="1.0" encoding="utf-8"?><CrossLinks><App><AppName>Слова</AppName>)"
               "<BundleName>com.example.words</BundleName><PromoText>Ещё</PromoText><ButtonText>Открыть</ButtonText>"
               "<ButtonURL>https://example.com/w</ButtonURL><ImageURL>http://h/promo/img/w.png</ImageURL></App>"
               "</CrossLinks>";
        std::ofstream(promo / "img" / "w.png") << "PNGDATA";
        // Comes last, as the promo files must exist when the server starts.
        LoopbackServerTest::SetUp();
    }
    uint16_t Port() const { return server_.HttpPort(); }
};

TEST_F(HttpWireTest, AnswersTheAppsRequestsWithTheBytesItAlwaysGot) {
    const std::string ports = std::to_string(server_.TcpPort()) + " 1\n";
    const std::string feed =
        R"(<?xml version="1.0" encoding="utf-8"?><CrossLinks><App><AppName>Слова</AppName>)"
        "<BundleName>com.example.words</BundleName><PromoText>Ещё</PromoText><ButtonText>Открыть</ButtonText>"
        "<ButtonURL>https://example.com/w</ButtonURL><ImageURL>http://h/promo/img/w.png</ImageURL></App></CrossLinks>";
    const std::string noItems = R"(<?xml version="1.0" encoding="utf-8"?><Items/>)";
    struct Case {
        const char* name;
        std::string request;
        std::string expected;
        // The answer to HEAD states the length of a body it does not send, so the exchange has to
        // be told not to expect one.
        bool isHead = false;
    };
    // Small differences matter here. "Connection: close" takes the place of the Keep-Alive line,
    // while a bare HTTP/1.0 request is answered as HTTP/1.1 and still gets Keep-Alive. HEAD alone
    // adds Accept-Ranges. A missing picture on a known route says "NotFound" in 8 bytes; an
    // unknown address or method gets an empty 404 without a content type.
    const std::vector<Case> cases = {
        {"the port list", AppGet("/slist.txt", Port()),
         "HTTP/1.1 200 OK\r\n" + Length(ports.size()) + plainText + keepAlive + "\r\n" + ports},
        {"the port list, closing", "GET /slist.txt HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n",
         "HTTP/1.1 200 OK\r\nConnection: close\r\n" + Length(ports.size()) + plainText + "\r\n" + ports},
        {"the port list over HTTP/1.0", "GET /slist.txt HTTP/1.0\r\n\r\n",
         "HTTP/1.1 200 OK\r\n" + Length(ports.size()) + plainText + keepAlive + "\r\n" + ports},
        {"the port list's head", "HEAD /slist.txt HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n",
         "HTTP/1.1 200 OK\r\nAccept-Ranges: bytes\r\n" + Length(ports.size()) + plainText + keepAlive + "\r\n", true},
        {"a cross-links feed",
         AppGet("/CrossPromotionXMLOut.php?language=Russian&platform=Android&bundlename=com.example.self", Port()),
         "HTTP/1.1 200 OK\r\n" + Length(feed.size()) + "Content-Type: text/xml; charset=utf-8\r\n" + keepAlive +
             "\r\n" + feed},
        {"a feed without items", AppGet("/BannerXMLOut.php?language=Russian&platform=iOS&bundlename=a.b", Port()),
         "HTTP/1.1 200 OK\r\n" + Length(noItems.size()) + "Content-Type: text/xml; charset=utf-8\r\n" + keepAlive +
             "\r\n" + noItems},
        {"a promo picture", AppGet("/promo/img/w.png", Port()),
         "HTTP/1.1 200 OK\r\n" + Length(7) + "Content-Type: image/png\r\n" + keepAlive + "\r\nPNGDATA"},
        {"a missing promo picture", AppGet("/promo/img/none.png", Port()), Word("HTTP/1.1 404 Not Found", "NotFound")},
        {"a report",
         AppGet("/ReportReceiver.php?platform=Android&language=Russian&BundleName=a.b&ReportType=AppStart", Port()),
         Word("HTTP/1.1 200 OK", "OK")},
        {"a missing picture", AppGet("/Avatars/77777.jpg", Port()), Word("HTTP/1.1 404 Not Found", "NotFound")},
        {"an unknown address", AppGet("/favicon.ico", Port()),
         std::string("HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\n") + keepAlive + "\r\n"},
        {"a known address with another method",
         "POST /slist.txt HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Length: 0\r\n\r\n",
         std::string("HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\n") + keepAlive + "\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The answer is compared as one string, so a reordered, added or dropped header fails the
        // case just as a wrong body does.
        EXPECT_EQ(Exchange(Port(), c.request, c.isHead), c.expected);
    }
}

TEST_F(HttpWireTest, UploadsAndServesAPictureWithTheBytesItAlwaysGot) {
    Player player = NewPlayer();
    player->Send(GetAvatarHashRequest{});
    const auto token = player->WaitFor<GetAvatarHashMessage>();
    // Ends the test if no token came, since it is dereferenced next.
    ASSERT_TRUE(token.has_value());
    const std::vector<uint8_t> jpeg = MakeTestJpeg(256, 256);
    // Built once and sent twice: the same bytes get 200 and then 403, so the token is what makes
    // the difference.
    const std::string upload = AppUpload(Port(), player->AccountId(), std::to_string(token->avatarHash),
                                         std::string(jpeg.begin(), jpeg.end()));
    EXPECT_EQ(Exchange(Port(), upload), Word("HTTP/1.1 200 OK", "OK"));
    EXPECT_EQ(Exchange(Port(), upload), Word("HTTP/1.1 403 Forbidden", "Forbidden"));  // the token is used up

    const std::string path = "/Avatars/" + std::to_string(player->AccountId()) + ".jpg";
    const std::string picture = Exchange(Port(), AppGet(path, Port()));
    const std::size_t etagAt = picture.find("ETag: \"");
    ASSERT_NE(etagAt, std::string::npos) << picture;
    // Skips the 6 characters of the header name, colon and space, and keeps the quotes, as
    // If-None-Match needs them. With the header at 100 and the tag "5" in quotes, the line ends at
    // 109 and 109 - 100 - 6 leaves 3 characters.
    const std::string etag = picture.substr(etagAt + 6, picture.find("\r\n", etagAt) - etagAt - 6);
    const std::string body = BodyOf(picture);
    EXPECT_TRUE(CheckAndReencodeJpeg(std::span(reinterpret_cast<const uint8_t*>(body.data()), body.size())));
    // Length and tag are read from the answer itself, so this line checks the layout and that the
    // stated length matches the bytes received.
    EXPECT_EQ(picture, "HTTP/1.1 200 OK\r\nCache-Control: no-cache\r\n" + Length(body.size()) +
                           "Content-Type: image/jpeg\r\nETag: " + etag + "\r\n" + keepAlive + "\r\n" + body);
    std::string revalidate = AppGet(path, Port());
    // A request head ends with an empty line. Inserting 2 bytes before the end puts the new header
    // in front of that line; appended after it, the text would no longer belong to the head.
    revalidate.insert(revalidate.size() - 2, "If-None-Match: " + etag + "\r\n");
    // The 304 repeats Cache-Control and the tag, states a length of 0 and leaves out the content
    // type.
    EXPECT_EQ(Exchange(Port(), revalidate), "HTTP/1.1 304 Not Modified\r\nCache-Control: no-cache\r\n" + Length(0) +
                                                "ETag: " + etag + "\r\n" + keepAlive + "\r\n");
}

TEST_F(HttpWireTest, KeepsAConnectionForAHundredRequestsAndClosesAfterTheLast) {
    // One connection for the whole loop; a new one for each request would restart the server's
    // count.
    RawHttp http(Port());
    const std::string ports = std::to_string(server_.TcpPort()) + " 1\n";
    // Counts from 1, so k is the number of the request on this connection.
    for (int k = 1; k <= 100; ++k) {
        // The next request goes out after the answer before it has been read, so requests do not
        // overlap.
        ASSERT_TRUE(http.Send(AppGet("/slist.txt", Port())));
        const auto response = http.Response();
        ASSERT_TRUE(response.has_value()) << k;
        // Answers 1 to 99 carry Keep-Alive. The 100th has "Connection: close" in its place, which
        // warns the client before the connection ends.
        const std::string expected =
            k < 100 ? "HTTP/1.1 200 OK\r\n" + Length(ports.size()) + plainText + keepAlive
                    : "HTTP/1.1 200 OK\r\nConnection: close\r\n" + Length(ports.size()) + plainText;
        ASSERT_EQ(*response, expected + "\r\n" + ports) << k;
    }
    // The header alone is a promise; this checks that the server does close its end.
    EXPECT_TRUE(http.IsClosedByServer());
}

}  // namespace
}  // namespace LettrixServer
