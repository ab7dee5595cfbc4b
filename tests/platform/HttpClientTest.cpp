// The HTTP client against a real server on loopback (cpp-httplib), driven frame by frame.
#include "PlatformTestApp.h"

#include "platform/HttpClient.h"
#include "platform/ImageCodecs.h"

#include <httplib.h>

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

using namespace Platform;
using namespace std::chrono_literals;

namespace {

// Serves fixed replies from a thread of its own on a free port of 127.0.0.1. The constructor
// returns once the server is running, so Url() can be used straight away, and the destructor ends
// the thread before the members it uses are destroyed.
class LoopbackServer {
public:
    // The routes are registered before the listening thread starts, so no request is matched
    // against a half-filled table.
    LoopbackServer() {
        server_.Get("/slist.txt", [](const httplib::Request&, httplib::Response& reply) {
            reply.set_content("7284\n", "text/plain");
        });
        server_.Get("/Avatars/5.jpg", [](const httplib::Request&, httplib::Response& reply) {
            const auto jpeg = EncodeJpeg(PixelImage(8, 8, Color{200, 30, 30, 255}));
            reply.set_content(std::string(jpeg->begin(), jpeg->end()), "image/jpeg");
        });
        server_.Get("/slow", [](const httplib::Request&, httplib::Response& reply) {
            // Longer than the 100 ms limit one test sets, and long enough for another to destroy
            // the component while the reply is pending.
            std::this_thread::sleep_for(600ms);
            reply.set_content("late", "text/plain");
        });
        server_.Get("/moved", [this](const httplib::Request&, httplib::Response& reply) {
            // port_ is read when a request comes in, not when the route is registered; at
            // registration it is still 0.
            reply.set_redirect("http://127.0.0.1:" + std::to_string(port_) + "/slist.txt");
        });
        server_.Post("/index.php", [this](const httplib::Request& request, httplib::Response& reply) {
            // The parts are stored before the reply is set, so a test that holds the reply finds
            // them filled.
            uploadedFile_ = request.get_file_value("picture").content;
            uploadedName_ = request.get_file_value("picture").filename;
            uploadedUser_ = request.get_file_value("user").content;
            reply.set_content("OK", "text/plain");
        });
        // Binding comes first because it yields the port; listening then blocks, hence the
        // separate thread.
        port_ = server_.bind_to_any_port("127.0.0.1");
        thread_ = std::thread([this] { server_.listen_after_bind(); });
        while (!server_.is_running()) std::this_thread::sleep_for(1ms);
    }
    ~LoopbackServer() {
        // stop() makes the blocked listen call return; without it the join would never end.
        server_.stop();
        thread_.join();
    }
    std::string Url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(port_) + path; }
    std::string uploadedFile_, uploadedName_, uploadedUser_;

private:
    httplib::Server server_;
    int port_ = 0;
    std::thread thread_;
};

// Polls like the frame loop until the request is done, for at most ten seconds of real time
// (a loaded machine is slow, but a hang must still end the test).
HttpResponse Await(HttpClient& http, const HttpRequest& request) {
    // 2000 rounds of 5 ms make up the ten seconds. When they run out, the response is returned as
    // it stands, and the caller's checks fail on it.
    for (int i = 0; i < 2000 && !request.IsDone(); ++i) {
        http.Poll();
        std::this_thread::sleep_for(5ms);
    }
    return request.Response();
}

TEST(HttpClient, GetsTextAndPicturesAndFollowsRedirects) {
    LoopbackServer server;
    HttpClient http;
    const HttpResponse text = Await(http, http.Get(server.Url("/slist.txt")));
    EXPECT_TRUE(text.IsOk());
    EXPECT_EQ(text.body, "7284\n");
    EXPECT_EQ(text.contentType, "text/plain");

    const HttpResponse picture = Await(http, http.Get(server.Url("/Avatars/5.jpg")));
    ASSERT_TRUE(picture.IsOk());
    const auto image = DecodeImage(picture.body);
    ASSERT_TRUE(image.has_value());
    EXPECT_EQ(image->width, 8);
    // JPEG is lossy, so the red of 200 the server encoded is compared with a margin of 6.
    EXPECT_NEAR(image->At(4, 4).r, 200, 6);

    // The body is that of /slist.txt, which shows that the client went on to the redirect's
    // target.
    EXPECT_EQ(Await(http, http.Get(server.Url("/moved"))).body, "7284\n");
    EXPECT_EQ(http.RunningCount(), 0u);
}

// Separates two kinds of failure: a server's answer with an error status leaves error empty, while
// a transfer cut off by its time limit fills it.
TEST(HttpClient, ReportsFailuresAsResults) {
    LoopbackServer server;
    HttpClient http;
    // No route matches this path, so the server itself answers 404.
    const HttpResponse missing = Await(http, http.Get(server.Url("/Avatars/404.jpg")));
    EXPECT_EQ(missing.status, 404);
    EXPECT_FALSE(missing.IsOk());
    EXPECT_TRUE(missing.error.empty());

    // The limit of 100 ms runs out well before the handler's 600 ms sleep ends.
    const HttpResponse late = Await(http, http.Get(server.Url("/slow"), 100ms));
    EXPECT_FALSE(late.IsOk());
    EXPECT_FALSE(late.error.empty());

    // Uses a scheme other than HTTP and a path that normally exists on Linux, so the empty body
    // means that the file was not read.
    const HttpResponse local = Await(http, http.Get("file:///etc/passwd"));
    EXPECT_FALSE(local.IsOk());
    EXPECT_TRUE(local.body.empty());

    // Nothing is expected to listen on port 1, and without a reply the status stays 0.
    const HttpResponse nobody = Await(http, http.Get("http://127.0.0.1:1/"));
    EXPECT_FALSE(nobody.IsOk());
    EXPECT_EQ(nobody.status, 0);
}

TEST(HttpClient, PostsAMultipartFormWithAFile) {
    LoopbackServer server;
    HttpClient http;
    // The length is given because the data holds a zero byte; built from the bare literal, the
    // string would end after 3 bytes.
    const std::string jpeg("\xFF\xD8\xFF\x00 picture bytes", 17);
    const HttpResponse reply =
        Await(http, http.PostMultipart(server.Url("/index.php"), {
                                                                     {"user", "42", "", ""},
                                                                     {"picture", jpeg, "42.jpg", "image/jpeg"},
                                                                 }));
    EXPECT_TRUE(reply.IsOk());
    EXPECT_EQ(reply.body, "OK");
    EXPECT_EQ(server.uploadedFile_, jpeg);
    EXPECT_EQ(server.uploadedName_, "42.jpg");
    EXPECT_EQ(server.uploadedUser_, "42");
}

// Fetches url in a task begun by Start. reply stays empty until the awaited response arrives, so
// the tests can use it as the sign of completion.
class Downloader : public Component {
public:
    std::string url;
    std::optional<HttpResponse> reply;
    bool hasResumedAfterDestroy = false;
    // The tests set url after AddComponent has returned, so they rely on Start running in a later
    // frame.
    void Start() override { StartTask(Fetch()); }
    Task Fetch() {
        // The task is suspended here while frames go on; the lines below run in a later frame, and
        // not at all if the component is destroyed first.
        HttpResponse response = co_await GetWorld().GetServices().http->Get(url);
        reply = std::move(response);
    }
};

TEST(HttpClient, TaskAwaitsTheReplyWithoutBlockingFrames) {
    LoopbackServer server;
    HeadlessApp app(FakeClock{}, 1, WithShippedFonts());
    Downloader& downloader = app.GetWorld().CreateObject("Downloader").AddComponent<Downloader>();
    downloader.url = server.Url("/slist.txt");
    int frames = 0;
    // Bounded at 2000 frames, so a reply that never comes fails the check below instead of hanging
    // the test.
    while (!downloader.reply && frames < 2000) {
        app.RunFrames(1);
        ++frames;
        std::this_thread::sleep_for(2ms);
    }
    ASSERT_TRUE(downloader.reply.has_value());
    EXPECT_EQ(downloader.reply->body, "7284\n");
    EXPECT_GT(frames, 1);  // the request did not complete inside the frame that made it
}

TEST(HttpClient, DestroyingTheAwaitingComponentLeavesTheReplyUnread) {
    LoopbackServer server;
    HeadlessApp app(FakeClock{}, 1, WithShippedFonts());
    GameObject& object = app.GetWorld().CreateObject("Downloader");
    Downloader& downloader = object.AddComponent<Downloader>();
    downloader.url = server.Url("/slow");
    // Gives the task frames to start and send its request; /slow then holds the reply back for 600
    // ms, so the object is destroyed during the wait.
    app.RunFrames(2);
    app.GetWorld().Destroy(object);
    app.RunFrames(1);
    EXPECT_EQ(app.Find("Downloader"), nullptr);
    // The transfer finishes (or is abandoned with the client) without touching the dead task.
    for (int i = 0; i < 2000 && app.App().Http().RunningCount() > 0; ++i) {
        app.RunFrames(1);
        std::this_thread::sleep_for(5ms);
    }
    // Destroying the component must not leave the transfer counted as running for good.
    EXPECT_EQ(app.App().Http().RunningCount(), 0u);
}

}  // namespace
