// A real lettrix-server on loopback with promo and house-ad files written by the test, and the
// app pointed at it; the counts of the reports it received come from `lettrix-server promo-stats`.
#pragma once
#include "tests/client/AppHarness.h"
#include "tests/server/ServerProcess.h"

#include "promo/Main.h"
#include "promo/PictureDownload.h"

#include "platform/ImageCodecs.h"
#include "platform/PixelImage.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <thread>

namespace PromoTests {

using namespace std::chrono_literals;

// Item fields in order; each item becomes <App>...</App> (the list and item names are free).
using Item = std::vector<std::pair<std::string, std::string>>;

inline std::string Escaped(const std::string& text) {
    std::string out;
    for (const char c : text) {
        if (c == '&') out += "&amp;";
        else if (c == '<') out += "&lt;";
        else if (c == '>') out += "&gt;";
        else out += c;
    }
    return out;
}

inline std::string FeedFile(const std::string& list, const std::vector<Item>& items) {
    std::string xml = "<?xml version=\"1.0\" encoding=\"utf-8\"?><" + list + ">";
    for (const Item& item : items) {
        xml += "<App>";
        for (const auto& [name, value] : item) xml += "<" + name + ">" + Escaped(value) + "</" + name + ">";
        xml += "</App>";
    }
    return xml + "</" + list + ">";
}

inline void WriteFile(const std::filesystem::path& path, const std::string& bytes) {
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
}

// A small picture of one colour with a lighter frame, as PNG bytes.
inline std::string PngPicture(int width, int height, Platform::Color color) {
    Platform::PixelImage image(width, height, color);
    for (int x = 0; x < width; ++x) {
        for (int y = 0; y < height; ++y) {
            if (x < 4 || y < 4 || x >= width - 4 || y >= height - 4) image.Set(x, y, Platform::Color::Hex(0xFFFFFF));
        }
    }
    const auto png = Platform::EncodePng(image);
    return png ? std::string(png->begin(), png->end()) : std::string();
}

class PromoServer {
public:
    // `files` maps names below the data folder's promo/ to their content; "{web}" in them is
    // replaced by the server's web address (the server is started once to learn its ports).
    explicit PromoServer(std::map<std::string, std::string> files) {
        server_.Start();
        server_.KeepPortsOnRestart();
        server_.Stop();
        for (auto& [name, text] : files) {
            for (std::size_t at = text.find("{web}"); at != std::string::npos; at = text.find("{web}", at))
                text.replace(at, 5, WebAddress());
            WriteFile(server_.DataDir() / "promo" / name, text);
        }
        server_.Start();
    }

    std::string WebAddress() const { return "http://127.0.0.1:" + std::to_string(server_.HttpPort()); }
    // The game server's host is one where nothing listens: the app stays offline, so no
    // automatic registration clears its stored settings under the test.
    std::string ServerConfig() const { return "host = 127.0.0.2\nweb_address = " + WebAddress() + "\n"; }
    LettrixServer::ServerProcess& Process() { return server_; }

    // "TYPE TARGET" -> count, as promo-stats prints them.
    std::map<std::string, long> Stats() {
        const std::string command = std::string(LETTRIX_SERVER_BINARY) + " promo-stats --config " +
                                    (server_.DataDir() / "server.conf").string() + " --data-dir " +
                                    server_.DataDir().string() + " 2>/dev/null";
        std::map<std::string, long> counts;
        FILE* pipe = ::popen(command.c_str(), "r");
        if (pipe == nullptr) return counts;
        char type[128], target[160];
        long count = 0;
        while (std::fscanf(pipe, "%127s %159s %ld", type, target, &count) == 3)
            counts[std::string(type) + " " + target] = count;
        ::pclose(pipe);
        return counts;
    }
    // Waits until promo-stats shows `count` for the key (the server writes its counters a
    // moment after the report), running `frames` between looks so the app's requests go out;
    // the count last seen.
    long WaitForStat(const std::string& key, long count, const std::function<void()>& frames = {}) {
        long seen = 0;
        for (int attempt = 0; attempt < 300; ++attempt) {
            const auto stats = Stats();
            const auto found = stats.find(key);
            seen = found == stats.end() ? 0 : found->second;
            if (seen >= count) return seen;
            if (frames) frames();
            std::this_thread::sleep_for(100ms);
        }
        return seen;
    }

private:
    LettrixServer::ServerProcess server_;
};

// The app with its data folder and its server.conf naming the server; the module's state
// starts afresh, as in a new process.
class PromoApp {
public:
    PromoApp(PromoServer& server, const std::filesystem::path& dataDir, int width = 0, int height = 0) {
        Crosspromo::Main::Reset();
        Crosspromo::ForgetPictures();
        WriteFile(dataDir / "server.conf", server.ServerConfig());
        harness_.emplace(dataDir, width, height);
    }
    ClientTests::AppHarness& Harness() { return *harness_; }
    // A few frames, for PromoServer::WaitForStat.
    std::function<void()> Frames() {
        return [this] { App().RunFrames(3); };
    }
    Platform::HeadlessApp& App() { return harness_->App(); }

    // Frames until `done` holds, on the real clock for the HTTP replies; false after 30 s.
    bool RunUntil(const std::function<bool()>& done) {
        const auto deadline = std::chrono::steady_clock::now() + 30s;
        while (std::chrono::steady_clock::now() < deadline) {
            if (done()) return true;
            App().RunFrames(1);
            std::this_thread::sleep_for(3ms);
        }
        return done();
    }

private:
    std::optional<ClientTests::AppHarness> harness_;
};

}  // namespace PromoTests
