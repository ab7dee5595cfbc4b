// One `lettrix` program in a window on a virtual X display of its own, with a data folder whose
// "server.conf" names a lettrix-server on loopback, and what its files tell about it.
#pragma once
#include "tests/client/WindowHarness.h"

#include "platform/KeyValueFile.h"

#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

namespace OnlineTests {

constexpr int windowWidth = 540, windowHeight = 960;

// The account the app stored after signing in (its settings file).
inline int StoredAccount(const std::filesystem::path& dataDir) {
    const auto values = Platform::ParseKeyValues(ClientTests::ReadText(dataDir / "settings.txt"));
    if (!values) return 0;
    const auto found = values->find("UserID");
    const int* id = found != values->end() ? std::get_if<int>(&found->second) : nullptr;
    return id != nullptr ? *id : 0;
}

// Signed in and a ping answered since: the connection task has sent its second ping after
// signing in, which it does only after a healthy check of the first.
inline bool HasAnsweredPing(const std::string& log) {
    const std::size_t signedIn = log.rfind("UserName ");
    if (signedIn == std::string::npos) return false;
    const std::string_view since = std::string_view(log).substr(signedIn);
    const std::size_t first = since.find("WaitForPing");
    return since.find("NoPingFromServer") == std::string_view::npos && first != std::string_view::npos &&
           since.find("WaitForPing", first + 1) != std::string_view::npos;
}

// One app whose "server.conf" names the test server.
struct Window : ClientTests::AppWindow {
    Window(const std::filesystem::path& dir, std::uint16_t serverHttpPort)
        : AppWindow(dir, windowWidth, windowHeight, [serverHttpPort](const std::filesystem::path& data) {
              std::ofstream(data / "server.conf")
                  << "host = 127.0.0.1\nweb_address = http://127.0.0.1:" << serverHttpPort << "\n";
          }) {}
};

}  // namespace OnlineTests
