// The HTTP side under abuse, over real sockets: slow requests, a header flood, bad lengths, too
// many connections, no descriptors left. Meanwhile the port list, which every app reads before
// it connects, keeps answering. The abusers connect from 127.0.0.2, the app from 127.0.0.1.
#include "tests/server/LoopbackFixture.h"
#include "tests/server/RawHttp.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <filesystem>
#include <future>
#include <memory>
#include <thread>

namespace LettrixServer {
namespace {

constexpr const char* abuser = "127.0.0.2";

class HttpLimitsTest : public LoopbackServerTest {
protected:
    explicit HttpLimitsTest(std::map<std::string, std::string> settings = {})
        : LoopbackServerTest(WithDefaults(std::move(settings))) {}
    static std::map<std::string, std::string> WithDefaults(std::map<std::string, std::string> settings) {
        // Per-address caps count loopback here; two seconds for a head keep the test short.
        settings.try_emplace("limit_loopback", "true");
        settings.try_emplace("http_header_seconds", "2");
        settings.try_emplace("bot_after_seconds", "30");
        return settings;
    }
    uint16_t Port() const { return server_.HttpPort(); }
    // The port list as the app asks for it, on a new connection; nullopt when it does not come.
    std::optional<std::chrono::milliseconds> PortListLatency() {
        const auto start = std::chrono::steady_clock::now();
        const std::string response = Exchange(Port(), AppGet("/slist.txt", Port()));
        if (StatusOf(response) != 200 || BodyOf(response) != std::to_string(server_.TcpPort()) + " 1\n")
            return std::nullopt;
        return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
    }
    // The bound is generous: a loaded two-core machine is slow, a held-up server never answers.
    void ExpectPortListServed(const char* while_) {
        const auto latency = PortListLatency();
        ASSERT_TRUE(latency.has_value()) << while_;
        EXPECT_LT(*latency, 1500ms) << while_;
    }
};

TEST_F(HttpLimitsTest, SlowRequestsHoldNothingUpAndAreCutAtTheirDeadline) {
    // 40 connections that trickle a request: 30 a header line every half second, 10 a body
    // byte every half second. cpp-httplib's 16 threads were all held by such peers.
    std::vector<std::unique_ptr<RawHttp>> slow;
    for (int k = 0; k < 40; ++k) {
        slow.push_back(std::make_unique<RawHttp>(Port(), abuser));
        slow.back()->Send(k < 30 ? "GET /slist.txt HTTP/1.1\r\nHost: x\r\n"
                                 : "POST /ReportReceiver.php HTTP/1.1\r\nContent-Length: 100\r\n\r\n");
    }
    const auto start = std::chrono::steady_clock::now();
    for (int round = 0; round < 3; ++round) {
        std::this_thread::sleep_for(500ms);
        for (std::size_t k = 0; k < slow.size(); ++k) slow[k]->Send(k < 30 ? "X-Slow: 1\r\n" : "x");
        ExpectPortListServed("while 40 slow requests trickle in");
    }
    // Head or body, none gets past its deadline (2 s here; the bodies' 100 bytes add little).
    for (std::size_t k = 0; k < slow.size(); ++k) {
        for (int more = 0; more < 8 && !slow[k]->IsClosedByServer(0ms); ++more) {
            slow[k]->Send(k < 30 ? "X-Slow: 1\r\n" : "x");
            std::this_thread::sleep_for(250ms);
        }
        EXPECT_TRUE(slow[k]->IsClosedByServer(0ms)) << "connection " << k;
    }
    EXPECT_LT(std::chrono::steady_clock::now() - start, 8s);
    ExpectPortListServed("after the slow requests");
}

TEST_F(HttpLimitsTest, AHugeHeaderBlockIsRefusedAfterEightKibAndMemoryStaysFlat) {
    ExpectPortListServed("before");
    const long before = ResidentKib(server_.Pid());
    // Eight requests of 300,000 header lines each (6.6 MB apiece), at once.
    std::string flood = "GET /slist.txt HTTP/1.1\r\nHost: x\r\n";
    for (int k = 0; k < 300000; ++k) flood += "X-Filler-" + std::to_string(100000 + k) + ": y\r\n";
    flood += "\r\n";
    std::vector<std::future<int>> floods;
    for (int k = 0; k < 8; ++k) {
        floods.push_back(std::async(std::launch::async, [&] {
            RawHttp http(Port(), abuser);
            http.Send(flood);  // the server stops reading long before the end
            const auto response = http.Response(false, 10s);
            return response ? StatusOf(*response) : 0;
        }));
    }
    ExpectPortListServed("during the header flood");
    for (auto& done : floods) {
        const int status = done.get();
        EXPECT_TRUE(status == 431 || status == 0) << status;  // 0: the answer was lost to a reset
    }
    const long after = ResidentKib(server_.Pid());
    ASSERT_GT(before, 0);
    // cpp-httplib kept every header: 37 MB became 487 MB. A few MB of slack for allocator noise.
    EXPECT_LT(after - before, 16 * 1024) << "resident " << before << " KiB before, " << after << " KiB after";
    ExpectPortListServed("after the header flood");
}

TEST_F(HttpLimitsTest, RefusesBadAndOversizedRequestsAtOnce) {
    struct Case {
        const char* name;
        std::string head;
        int status;
    };
    const std::string upload =
        "POST /index.php HTTP/1.1\r\nHost: x\r\nContent-Type: multipart/form-data; boundary=b\r\n";
    const std::string report = "POST /ReportReceiver.php HTTP/1.1\r\nHost: x\r\n";
    const std::vector<Case> cases = {
        {"a negative length", upload + "Content-Length: -1\r\n\r\n", 400},
        {"a length of 2^70", upload + "Content-Length: 1180591620717411303424\r\n\r\n", 400},
        {"a length of 2^64", upload + "Content-Length: 18446744073709551616\r\n\r\n", 400},
        {"a length that is no number", upload + "Content-Length: lots\r\n\r\n", 400},
        {"a length with a sign", upload + "Content-Length: +5\r\n\r\n", 400},
        {"two different lengths", upload + "Content-Length: 5\r\nContent-Length: 6\r\n\r\n", 400},
        {"a length and chunks", upload + "Content-Length: 5\r\nTransfer-Encoding: chunked\r\n\r\n", 400},
        {"an upload over 512 KiB", upload + "Content-Length: 600000\r\n\r\n", 413},
        {"the largest length there is", upload + "Content-Length: 18446744073709551615\r\n\r\n", 413},
        {"a report body over 8 KiB", report + "Content-Length: 9000\r\n\r\n", 413},
        {"an upload over 512 KiB that waits to go on",
         upload + "Content-Length: 600000\r\nExpect: 100-continue\r\n\r\n", 413},
        {"a header block over 8 KiB", "GET /slist.txt HTTP/1.1\r\nX-Big: " + std::string(9000, 'a') + "\r\n\r\n", 431},
        {"a request target over 2 KiB", "GET /slist.txt?" + std::string(3000, 'a') + " HTTP/1.1\r\n\r\n", 414},
        {"HTTP/2.0 spoken as 1.1", "GET /slist.txt HTTP/2.0\r\n\r\n", 400},
        {"a made-up method", "BREW /slist.txt HTTP/1.1\r\n\r\n", 400},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RawHttp http(Port(), abuser);
        ASSERT_TRUE(http.Send(c.head));
        // Answered without waiting for a body that never comes (the old side waited 10 s).
        const auto start = std::chrono::steady_clock::now();
        const auto response = http.Response(false, 5s);
        ASSERT_TRUE(response.has_value());
        EXPECT_EQ(StatusOf(*response), c.status);
        EXPECT_NE(response->find("\r\nConnection: close\r\n"), std::string::npos);
        EXPECT_LT(std::chrono::steady_clock::now() - start, 3s);
        EXPECT_TRUE(http.IsClosedByServer(4s));
    }
    ExpectPortListServed("after the refused requests");
}

class HttpConnectionCapTest : public HttpLimitsTest {
protected:
    HttpConnectionCapTest()
        : HttpLimitsTest({{"http_max_connections_per_address", "8"}, {"http_header_seconds", "30"}}) {}
};

TEST_F(HttpConnectionCapTest, AnAddressOverItsCapIsRefusedWhileOthersAreServed) {
    std::vector<std::unique_ptr<RawHttp>> held;
    for (int k = 0; k < 8; ++k) {
        held.push_back(std::make_unique<RawHttp>(Port(), abuser));
        held.back()->Send("GET /slist.txt HTTP/1.1\r\n");  // and no more
    }
    std::this_thread::sleep_for(200ms);
    for (const auto& http : held) EXPECT_FALSE(http->IsClosedByServer(0ms));
    RawHttp ninth(Port(), abuser);
    EXPECT_TRUE(ninth.IsClosedByServer(2s)) << "the ninth connection from one address";
    ExpectPortListServed("with one address at its cap");
    // A connection given back makes room again.
    held.pop_back();
    std::this_thread::sleep_for(300ms);
    const std::string response = [&] {
        RawHttp again(Port(), abuser);
        again.Send(AppGet("/slist.txt", Port()));
        return again.Response().value_or("");
    }();
    EXPECT_EQ(StatusOf(response), 200);
    EXPECT_NE(server_.Log().find("http: too many connections"), std::string::npos);
}

class AcceptBackOffTest : public HttpLimitsTest {
protected:
    AcceptBackOffTest() : HttpLimitsTest({{"http_header_seconds", "30"}, {"limit_loopback", "false"}}) {}
    std::size_t OpenDescriptors() const {
        std::size_t count = 0;
        for ([[maybe_unused]] const auto& entry :
             std::filesystem::directory_iterator("/proc/" + std::to_string(server_.Pid()) + "/fd"))
            ++count;
        return count;
    }
};

TEST_F(AcceptBackOffTest, OutOfDescriptorsTheAcceptLoopPausesLogsOnceAndRecovers) {
    // Once a request is answered the server has opened all it opens by itself (its loops are
    // running); from then on it may open only a few more descriptors than it has.
    ASSERT_EQ(StatusOf(Exchange(Port(), AppGet("/slist.txt", Port()))), 200);
    const rlim_t limit = static_cast<rlim_t>(OpenDescriptors() + 4);
    const rlimit cap{limit, limit};
    ASSERT_EQ(prlimit(server_.Pid(), RLIMIT_NOFILE, &cap, nullptr), 0);
    std::vector<std::unique_ptr<RawHttp>> held;
    for (int k = 0; k < 20; ++k) held.push_back(std::make_unique<RawHttp>(Port()));  // the kernel takes them all
    const std::string line = "http: accepting fails";
    ASSERT_TRUE(Eventually([&] { return server_.Log().find(line) != std::string::npos; }, 30s)) << server_.Log();
    std::this_thread::sleep_for(1500ms);  // the loop keeps meeting the limit, pausing longer each time
    const std::string log = server_.Log();
    const auto first = log.find(line);
    EXPECT_EQ(log.find(line, first + 1), std::string::npos) << "one line for the whole episode:\n" << log;
    // Descriptors free again: the waiting connections and new ones are served.
    held.clear();
    std::string response;
    const auto deadline = std::chrono::steady_clock::now() + 30s;
    while (StatusOf(response) != 200 && std::chrono::steady_clock::now() < deadline) {
        response = Exchange(Port(), AppGet("/slist.txt", Port()));
        if (StatusOf(response) != 200) std::this_thread::sleep_for(100ms);
    }
    EXPECT_EQ(StatusOf(response), 200);
}

// The server must keep running with every descriptor in use, and so must the checks of a
// sanitized build: a virtual call on a type not met before, with no descriptor left, is no fault.
struct FirstMet {
    virtual ~FirstMet() = default;
    virtual int Value() const { return 1; }
};
struct FirstMetToo : FirstMet {
    int Value() const override { return 2; }
};

[[noreturn]] void CallVirtualWithNoDescriptorLeft() {
    const rlimit cap{64, 64};
    setrlimit(RLIMIT_NOFILE, &cap);
    while (open("/dev/null", O_RDONLY) >= 0) {}
    const auto object = std::make_shared<FirstMetToo>();
    const std::shared_ptr<const FirstMet> base = object;
    _exit(base->Value() == 2 ? 0 : 1);
}

TEST(OutOfDescriptorsTest, AVirtualCallWithNoDescriptorLeftIsNoFault) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(CallVirtualWithNoDescriptorLeft(), ::testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace LettrixServer
