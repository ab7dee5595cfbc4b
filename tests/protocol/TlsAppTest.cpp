// The app's TLS settings in "server.conf": how they are read, and the whole app signing in to a
// real lettrix-server over TLS, or staying offline when the server's certificate does not
// verify.
#include "tests/client/AppHarness.h"
#include "tests/protocol/TestCertificates.h"
#include "tests/server/ServerProcess.h"
#include "tests/server/TempDir.h"

#include "client/ServerAddress.h"

#include "platform/DataFolder.h"
#include "platform/SettingsStore.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <functional>
#include <mutex>
#include <thread>

namespace LettrixGame {
namespace {

using namespace std::chrono_literals;
using LettrixClient::ParseServerAddress;
using LettrixClient::ServerAddress;

TEST(TlsServerAddress, ReadsTheTlsKeysAndIgnoresWhatItCannotUse) {
    const ServerAddress defaults = ParseServerAddress("");
    EXPECT_FALSE(defaults.useTls);
    EXPECT_FALSE(defaults.tlsPort.has_value());
    EXPECT_TRUE(defaults.tlsCaFile.empty());

    // Text after "#" is not part of the value: the port is read as 7285.
    const ServerAddress on =
        ParseServerAddress("tls = on\ntls_port = 7285 # the TLS listener\ntls_ca_file = /etc/lettrix/ca.pem\n");
    EXPECT_TRUE(on.useTls);
    EXPECT_EQ(on.tlsPort, 7285);
    EXPECT_EQ(on.tlsCaFile, "/etc/lettrix/ca.pem");

    struct Case {
        const char* text;
        bool useTls;
        std::optional<std::int32_t> tlsPort;
    };
    // Each text is parsed on its own, from the defaults. An unusable value leaves its key at the
    // default: 0 and 65536 lie just outside the port range and 65535 is its last valid value,
    // while "72a" is refused whole, not read as 72.
    const Case cases[] = {
        {"tls = off\n", false, std::nullopt},
        {"tls = on\ntls = off\n", false, std::nullopt},  // the last line wins
        {"tls = yes\n", false, std::nullopt},            // only "on" and "off"
        {"tls = ON\n", false, std::nullopt},
        {"tls_port = 0\n", false, std::nullopt},
        {"tls_port = 65536\n", false, std::nullopt},
        {"tls_port = 72a\n", false, std::nullopt},
        {"tls_port = 65535\n", false, 65535},
    };
    for (const Case& c : cases) {
        const ServerAddress read = ParseServerAddress(c.text);
        EXPECT_EQ(read.useTls, c.useTls) << c.text;
        EXPECT_EQ(read.tlsPort, c.tlsPort) << c.text;
    }
}

TEST(TlsServerAddress, TheWrittenDefaultsKeepTlsOffAndARelativeCaFileIsInTheDataFolder) {
    LettrixServer::TempDir dir;
    Platform::DataFolder folder(dir.Path());
    // The folder is still empty, so this first read also creates "server.conf" with the defaults,
    // which the next lines look for.
    const ServerAddress first = LettrixClient::ReadServerAddress(&folder);
    EXPECT_FALSE(first.useTls);
    ASSERT_TRUE(folder.Read("server.conf").has_value());
    EXPECT_NE(folder.Read("server.conf")->find("tls = off"), std::string::npos) << "the file shows the setting";

    folder.Write("server.conf", "tls = on\ntls_ca_file = server-ca.pem\n");
    // A relative name is resolved against the data folder, not the working directory; the absolute
    // path below comes back unchanged.
    EXPECT_EQ(LettrixClient::ReadServerAddress(&folder).tlsCaFile, (dir.Path() / "server-ca.pem").string());
    folder.Write("server.conf", "tls = on\ntls_ca_file = /etc/ssl/ours.pem\n");
    EXPECT_EQ(LettrixClient::ReadServerAddress(&folder).tlsCaFile, "/etc/ssl/ours.pem");
}

// A server with its TLS listener on a certificate of a test authority, and one app whose data
// folder names that server.
class TlsApp : public ::testing::Test {
protected:
    void StartServer(std::string_view altNames) {
        // The certificate and key files must be on disk before the server starts, since it is
        // given only their paths.
        const TestCertificate certificate = authority_.Issue("server", altNames);
        // Port 0 lets the system choose a free one, so tests do not collide. TlsPort() reports the
        // choice, and it is asked for after Start().
        server_.emplace(std::map<std::string, std::string>{{"tls_listen", "127.0.0.1:0"},
                                                           {"tls_certificate", certificate.certificateFile.string()},
                                                           {"tls_private_key", certificate.privateKeyFile.string()}});
        server_->Start();
        ASSERT_NE(server_->TlsPort(), 0);
    }
    // Runs while the server object still exists, so its log can be printed, and only when the test
    // has failed.
    void TearDown() override {
        if (HasFailure() && server_) std::fprintf(stderr, "server log:\n%s\n", server_->Log().c_str());
    }

    // "server.conf" with TLS on, the server's CA copied into the data folder under a relative name.
    void StartApp(const std::filesystem::path& trusted) {
        // copy_file throws if the target already exists, so StartApp() can run once per test.
        // StartServer() has to come first, because the settings below need its ports.
        std::filesystem::copy_file(trusted, data_.Path() / "server-ca.pem");
        // The stream is a temporary: it is flushed and closed at the end of this statement, so the
        // file is complete before the harness starts the app.
        std::ofstream(data_.Path() / "server.conf")
            << "host = 127.0.0.1\nweb_address = http://127.0.0.1:" << server_->HttpPort()
            << "\nreceive_pause_ms = 10\ntls = on\ntls_port = " << server_->TlsPort()
            << "\ntls_ca_file = server-ca.pem\n";
        harness_.emplace(data_.Path());
        harness_->StartFromSplash();
    }

    // Frames with a short real pause between them, until `done` holds or `limit` passes.
    bool Pump(const std::function<bool()>& done, std::chrono::milliseconds limit) {
        // The condition is checked before each frame and once more after the deadline, so a change
        // made by the last frame still counts. The pause gives the server process and the app's
        // other threads real time to work.
        const auto deadline = std::chrono::steady_clock::now() + limit;
        while (std::chrono::steady_clock::now() < deadline) {
            if (done()) return true;
            harness_->App().RunFrames(1);
            std::this_thread::sleep_for(1ms);
        }
        return done();
    }

    // The client may not exist yet in the first frames, hence the null check. Being signed in
    // takes both a connection and the login flag.
    bool IsSignedIn() {
        LettrixClient::ClientLogic* client = harness_->Client();
        return client != nullptr && !client->noConnection && Lettrix::isLoggedIn;
    }

    // Destroyed from the last to the first: the app stops before the server it talks to, and the
    // folders go after everything that uses their files.
    LettrixServer::TempDir keys_;
    LettrixServer::TempDir data_;
    TestAuthority authority_{keys_.Path(), "ours"};
    std::optional<LettrixServer::ServerProcess> server_;
    std::optional<ClientTests::AppHarness> harness_;
};

TEST_F(TlsApp, RegistersAndSignsInOverTls) {
    StartServer("IP:127.0.0.1");
    StartApp(authority_.CertificateFile());
    ASSERT_TRUE(Pump([this] { return IsSignedIn(); }, 20s));
    // Zero is the fallback for a missing entry, so a positive number shows that the ID the server
    // gave reached the stored settings.
    EXPECT_GT(harness_->App().App().Settings().GetInt("UserID", 0), 0) << "the new account was stored";
    EXPECT_TRUE(harness_->App().App().Credentials().Has("PasswordHash"));
}

TEST_F(TlsApp, StaysOfflineWhenTheCertificateDoesNotVerify) {
    // The app trusts the authority that signs this certificate, so the host name is the one thing
    // wrong with it.
    StartServer("DNS:games.example.org");
    StartApp(authority_.CertificateFile());
    // Empty while there is no client or no message yet, so Pump() can ask from the first frame on.
    const auto message = [this] {
        LettrixClient::ClientLogic* client = harness_->Client();
        return client != nullptr && client->showString != nullptr ? client->showString->text : u"";
    };
    EXPECT_TRUE(Pump([&] { return message() == u"Сервер не отвечает: игра без сети"; }, 10s))
        << "the menu says it plays offline";
    // Expected to use up its three seconds: the app keeps running frames after the offline
    // message, and a late sign-in would be caught.
    EXPECT_FALSE(Pump([this] { return IsSignedIn(); }, 3s));
    EXPECT_EQ(harness_->App().App().Settings().GetInt("UserID", 0), 0) << "no account was made";
    // The server's side of the story: a handshake was attempted and failed, so the app was not
    // offline merely because it never reached the TLS listener, and no account was registered.
    EXPECT_NE(server_->Log().find("TLS handshake failed"), std::string::npos);
    EXPECT_EQ(server_->Log().find("registered automatically"), std::string::npos);
}

}  // namespace
}  // namespace LettrixGame
