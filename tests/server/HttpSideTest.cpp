// The HTTP side over real HTTP on loopback: the port list, pictures, promo feeds and reports.
#include "tests/server/LoopbackFixture.h"

#include "server/JpegCheck.h"

#include <httplib.h>

#include <filesystem>
#include <fstream>

namespace LettrixServer {
namespace {

using namespace LettrixGame;

// Puts promo files in the data directory and adds the HTTP calls the tests share, on top of the
// game connection that the base fixture offers.
class HttpSideTest : public LoopbackServerTest {
protected:
    void SetUp() override {
        // Promo files must be in place before the server starts.
        const auto promo = server_.DataDir() / "promo";
        // Makes promo and img in one call; the streams below would not create a missing directory.
        std::filesystem::create_directories(promo / "img");
        // The unnamed stream is closed at the end of the statement, so the file is complete before
        // the server starts. The line breaks between elements and the escaped ampersand are there
        // for the feed test, which expects the breaks gone and the escape kept.
        std::ofstream(promo / "crosslinks.xml")
            << R"(<?xml version="1.0" encoding="utf-8"?>)"
               "\n<CrossLinks>\n"
               "<App><AppName>Слова &amp; "
               "игры</AppName><BundleName>com.example.words</BundleName><PromoText>Ещё</PromoText>"
               "<ButtonText>Открыть</ButtonText><ButtonURL>https://example.com/w</ButtonURL><ImageURL>http://h/promo/"
               "img/w.png</ImageURL></App>\n"
               "<App><AppName>Мы</AppName><BundleName>com.example.self</BundleName><PromoText>-</PromoText>"
               "<ButtonText>-</ButtonText><ButtonURL>https://example.com/s</ButtonURL><ImageURL>https://h/s.png</"
               "ImageURL></App>\n"
               "</CrossLinks>\n";
        std::ofstream(promo / "push.xml") << R"(<?xml version="1.0"?><Push><Item><AppName>a</AppName></Item></Push>)";
        std::ofstream(promo / "img" / "w.png") << "PNGDATA";
        LoopbackServerTest::SetUp();
    }
    // A new client for each call, so one request's connection state does not carry over to the
    // next.
    httplib::Client Http() { return httplib::Client("127.0.0.1", server_.HttpPort()); }

    // A picture upload as the app sends it.
    int Upload(int32_t accountId, const std::string& token, const std::string& jpeg) {
        // Each item is name, content, file name and content type. "image" is sent twice, first as
        // the file and then as a plain field holding the file's name.
        httplib::MultipartFormDataItems items = {
            {"image", jpeg, "avatar.jpg", "image/jpg"},
            {"userid", std::to_string(accountId), "", ""},
            {"hash", token, "", ""},
            {"image", "avatar.jpg", "", ""},
        };
        auto result = Http().Post("/index.php", items);
        // Without an HTTP answer there is no status; -1 cannot be mistaken for one.
        return result ? result->status : -1;
    }
    // Asks for an upload token over the game connection and gives it as decimal text, the form the
    // "hash" field carries. An attempt uses the token up, even a refused one, so tests call this
    // again before an upload that must get past the token check.
    std::string Token(Player& player) {
        player->Send(GetAvatarHashRequest{});
        return std::to_string(player->WaitFor<GetAvatarHashMessage>()->avatarHash);
    }
};

// Copies by length, so zero bytes inside a JPEG do not cut the text short.
std::string AsText(const std::vector<uint8_t>& bytes) {
    return std::string(bytes.begin(), bytes.end());
}

TEST_F(HttpSideTest, ListsTheGamePort) {
    const auto result = Http().Get("/slist.txt");
    ASSERT_TRUE(result);
    EXPECT_EQ(result->status, 200);
    // One line of port, space and "1": port 5000 would read "5000 1".
    EXPECT_EQ(result->body, std::to_string(server_.TcpPort()) + " 1\n");
    EXPECT_EQ(result->get_header_value("Content-Type"), "text/plain; charset=us-ascii");
}

TEST_F(HttpSideTest, UploadsAndServesAPictureWithItsChecks) {
    Player player = NewPlayer();
    const std::string jpeg = AsText(MakeTestJpeg(256, 256));

    EXPECT_EQ(Upload(player->AccountId(), "12345", jpeg), 403);  // no token issued
    std::string token = Token(player);
    EXPECT_EQ(Upload(player->AccountId() + 1, token, jpeg), 403);  // another account's number
    EXPECT_EQ(Upload(player->AccountId(), token, jpeg), 403);      // used up by the attempt before
    token = Token(player);
    // The text opens with the bytes FF D8 FF, as a JPEG does, so a look at the first bytes alone
    // would let it through.
    EXPECT_EQ(Upload(player->AccountId(), token, "\xFF\xD8\xFF not really"), 415);
    token = Token(player);
    EXPECT_EQ(Upload(player->AccountId(), token, AsText(MakeTestJpeg(8, 8))), 415);  // too small
    EXPECT_EQ(Upload(player->AccountId(), "not-a-number", jpeg), 400);
    // The size is 614,400 bytes. The token was already offered with the 8 by 8 picture, yet the
    // answer is 413 and not 403: the size limit speaks first.
    EXPECT_EQ(Upload(player->AccountId(), token, std::string(600 * 1024, 'x')), 413);

    token = Token(player);
    EXPECT_EQ(Upload(player->AccountId(), token, jpeg), 200);
    const std::string path = "/Avatars/" + std::to_string(player->AccountId()) + ".jpg";
    const auto picture = Http().Get(path.c_str());
    ASSERT_TRUE(picture);
    EXPECT_EQ(picture->status, 200);
    EXPECT_EQ(picture->get_header_value("Content-Type"), "image/jpeg");
    EXPECT_EQ(picture->get_header_value("Cache-Control"), "no-cache");
    // The served picture is checked by decoding and not against the uploaded bytes, so the server
    // is free to store a re-encoded copy.
    EXPECT_TRUE(
        CheckAndReencodeJpeg(std::span(reinterpret_cast<const uint8_t*>(picture->body.data()), picture->body.size())));
    const std::string etag = picture->get_header_value("ETag");
    // The revalidation below means nothing without a tag, so the test ends here if it is empty.
    ASSERT_FALSE(etag.empty());
    const auto unchanged = Http().Get(path.c_str(), {{"If-None-Match", etag}});
    ASSERT_TRUE(unchanged);
    EXPECT_EQ(unchanged->status, 304);
    // The picture state is now 2.
    auto again = Connect();
    // A second connection signs in to the same account, so the status is read from user info sent
    // after the upload.
    ASSERT_TRUE(again->SignIn(player->AccountId(), player->TokenHex()));
    EXPECT_EQ(again->lastUserInfo->avatarStatus, 2);

    // A negative number, an account without a picture, a number too big for 32 bits, and a name
    // whose %2F decodes to a slash: all get a plain 404.
    for (const char* missing :
         {"/Avatars/-3.jpg", "/Avatars/99999.jpg", "/Avatars/99999999999.jpg", "/Avatars/..%2F.jpg"}) {
        SCOPED_TRACE(missing);
        const auto result = Http().Get(missing);
        ASSERT_TRUE(result);
        EXPECT_EQ(result->status, 404);
    }
}

TEST_F(HttpSideTest, ServesPromoFeedsWithoutTheRequestersOwnAppAndFaultyFilesEmpty) {
    // The bundle name is that of the second listing, so the answer holds the first one alone.
    const auto feed =
        Http().Get("/CrossPromotionXMLOut.php?language=Russian&platform=Android&bundlename=com.example.self");
    ASSERT_TRUE(feed);
    EXPECT_EQ(feed->get_header_value("Content-Type"), "text/xml; charset=utf-8");
    EXPECT_EQ(
        feed->body,
        R"(<?xml version="1.0" encoding="utf-8"?><CrossLinks><App><AppName>Слова &amp; игры</AppName>)"
        "<BundleName>com.example.words</BundleName><PromoText>Ещё</PromoText><ButtonText>Открыть</ButtonText>"
        "<ButtonURL>https://example.com/w</ButtonURL><ImageURL>http://h/promo/img/w.png</ImageURL></App></CrossLinks>");
    // The push file misses fields: served as an empty list. No banner file: an empty list too.
    EXPECT_EQ(Http().Get("/PushCampaignXMLOut.php?language=x")->body,
              R"(<?xml version="1.0" encoding="utf-8"?><Items/>)");
    EXPECT_EQ(Http().Get("/BannerXMLOut.php")->body, R"(<?xml version="1.0" encoding="utf-8"?><Items/>)");
    EXPECT_EQ(Http().Get("/promo/img/w.png")->body, "PNGDATA");
    EXPECT_EQ(Http().Get("/promo/img/missing.png")->status, 404);
    const auto report = Http().Get(
        "/ReportReceiver.php?platform=Android&language=Russian&BundleName=com.example.self&ReportType=AppStart");
    ASSERT_TRUE(report);
    EXPECT_EQ(report->status, 200);
    EXPECT_EQ(report->body, "OK");
    EXPECT_EQ(Http().Get("/ReportReceiver.php?ReportType=Unknown")->body, "OK");
    // The query brings the target to 11 + 3000 = 3011 bytes, over the 2 KiB limit.
    EXPECT_EQ(Http().Get(("/slist.txt?" + std::string(3000, 'a')).c_str())->status, 414);
    EXPECT_EQ(Http().Post("/ReportReceiver.php", std::string(9000, 'x'), "text/plain")->status, 413);
}

}  // namespace
}  // namespace LettrixServer
