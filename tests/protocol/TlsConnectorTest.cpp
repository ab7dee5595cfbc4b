// The connector's TLS mode against a real lettrix-server on loopback with its TLS listener,
// through a relay that keeps what the client sent: a server whose certificate verifies is
// signed up with and answers, and no frame crosses in the clear; every certificate that does
// not verify ends the connection before a single frame, without a second try in plain TCP.
#include "connector/PacketAuthByMailOutput.h"
#include "connector/PacketAutoregOutput.h"
#include "connector/SocketConnector.h"
#include "connector/UserProfile.h"
#include "engine/Lettrix.h"
#include "tests/protocol/LogCapture.h"
#include "tests/protocol/MainLoop.h"
#include "tests/protocol/RecordingRelay.h"
#include "tests/protocol/TestCertificates.h"
#include "tests/server/ServerProcess.h"
#include "tests/server/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>

namespace LettrixGame {
namespace {

using namespace std::chrono_literals;

// A text that can be searched for in the relayed bytes; the tests send it as the password of a
// mail sign-in.
constexpr char16_t secret[] = u"not-for-the-wire-91";

// Narrows each UTF-16 unit to one byte, so it is meant for ASCII text only; other characters would
// lose their upper byte.
std::vector<std::uint8_t> Ascii(std::u16string_view text) {
    return {text.begin(), text.end()};
}

// A server with the TLS listener on the certificate given, and the shared record reset.
class TlsConnector : public ::testing::Test {
protected:
    void SetUp() override {
        Lettrix::Reset();
        UserProfile::getCurrentUser().ResetForTests();
    }
    // The worker is stopped before the shared record is reset, and the server's log is printed
    // only for a failed test.
    void TearDown() override {
        if (connector_) connector_->Kill();
        if (HasFailure() && server_) std::fprintf(stderr, "server log:\n%s\n", server_->Log().c_str());
        Lettrix::Reset();
        UserProfile::getCurrentUser().ResetForTests();
    }

    // Assigns a new server process on each call, so a test can go through several certificates in
    // turn.
    void StartServer(const TestCertificate& certificate) {
        server_.emplace(std::map<std::string, std::string>{{"tls_listen", "127.0.0.1:0"},
                                                           {"tls_certificate", certificate.certificateFile.string()},
                                                           {"tls_private_key", certificate.privateKeyFile.string()}});
        server_->Start();
        ASSERT_NE(server_->TlsPort(), 0);
    }

    // The connector on a relay in front of `serverPort`.
    void StartConnector(std::uint16_t serverPort, const std::string& host, const std::filesystem::path& caFile) {
        // The connector is given the relay's port and not the server's, so everything the client
        // sends passes through the record. On a repeated call the old relay is replaced before the
        // old connector, which must therefore have been killed by then.
        relay_.emplace(serverPort);
        ConnectorSettings settings;
        settings.host = host;
        settings.useTls = true;
        // An empty path leaves this setting empty, which selects the system's trusted
        // certificates.
        settings.tlsCaFile = caFile.string();
        settings.pauseAfterFrame = 10ms;
        connector_.emplace(settings);
        // Set before Start(), because the connector takes its port from the shared record.
        Lettrix::port = relay_->Port();
        connector_->Start();
    }

    // Applies what the connector's worker hands over until the condition holds or the time is up.
    bool WaitUntil(const std::function<bool()>& condition, std::chrono::milliseconds limit = 10s) {
        // Without a started connector there is nothing to pump, and the wait fails at once.
        if (!connector_) return false;
        return WaitUntilApplied(*connector_, condition, limit);
    }

    bool AnyLine(const std::function<bool(const std::string&)>& matches) const {
        const std::vector<std::string> lines = log_.Lines();
        return std::any_of(lines.begin(), lines.end(), matches);
    }

    // The order matters at the end of a test: the connector is destroyed first, then the relay,
    // then the server, and the key folder last.
    LettrixServer::TempDir keys_;
    TestAuthority authority_{keys_.Path(), "ours"};
    LogCapture log_;
    std::optional<LettrixServer::ServerProcess> server_;
    std::optional<RecordingRelay> relay_;
    std::optional<SocketConnector> connector_;
};

TEST_F(TlsConnector, SignsUpOverAVerifiedConnectionAndSendsNothingInTheClear) {
    // One certificate lists both the name and the address, so the two passes below differ only in
    // the host the client asks for.
    StartServer(authority_.Issue("server", "DNS:localhost,IP:127.0.0.1"));
    // By address (no server name sent) and by name (the name sent and matched).
    for (const std::string host : {"127.0.0.1", "localhost"}) {
        SCOPED_TRACE(host);
        // Clears the flags the first pass has set. Otherwise the second pass's waits would succeed
        // before its own answers arrive.
        Lettrix::Reset();
        StartConnector(server_->TlsPort(), host, authority_.CertificateFile());
        ASSERT_TRUE(WaitUntil([&] { return connector_->IsConnected(); }));
        EXPECT_TRUE(AnyLine([&](const std::string& line) {
            // The prefix stops before the minor version, so TLS 1.2 and 1.3 both match.
            return line.rfind("TLS: TLSv1.", 0) == 0 && line.ends_with(", certificate verified for " + host);
        })) << "the protocol version and the verified host are logged";

        connector_->Send(PacketAutoregOutput(u"ru", 0));
        ASSERT_TRUE(WaitUntil([] { return Lettrix::newUserInfo; }));
        // The address is unknown to the server, so a refusal is the expected answer. It also
        // proves that the request with the secret really crossed the relay, which gives the
        // searches below their meaning.
        connector_->Send(PacketAuthByMailOutput(u"someone@example.org", secret, 1));
        ASSERT_TRUE(WaitUntil([] { return Lettrix::inCorrectProfile; }))
            << "the server read the request and refused the unknown address";

        const std::vector<std::uint8_t> sent = relay_->ClientBytes();
        ASSERT_FALSE(sent.empty());
        EXPECT_EQ(sent[0], 0x16) << "the first bytes are a TLS handshake record";
        EXPECT_FALSE(relay_->ClientSent(Ascii(secret)));
        // The whole request frame is searched for, not only its text, so an unencrypted frame
        // would be found even though this one carries no secret.
        EXPECT_FALSE(relay_->ClientSent(PacketAutoregOutput(u"ru", 0).getBytesToSend()));
        EXPECT_FALSE(relay_->ClientSent(Ascii(u"someone@example.org")));
        // Must come before the next pass, which replaces the relay under this connector.
        connector_->Kill();
    }
}

// The defaults describe a server that would be accepted, and each case changes one thing, so a
// refusal has a single cause. Trust selects the CA file the client gets: that of the signing
// authority, that of another one, or none.
struct Refusal {
    const char* why;
    std::string altNames = "DNS:localhost,IP:127.0.0.1";
    bool isExpired = false;
    enum class Trust { Ours, Another, System } trust = Trust::Ours;
    bool isPlainPort = false;
    const char* logged;  // part of the error line
};

TEST_F(TlsConnector, RefusesAServerWhoseCertificateDoesNotVerify) {
    // Shares the folder with the fixture's authority; the different stem keeps "another-ca.pem"
    // from overwriting "ours-ca.pem".
    const TestAuthority another(keys_.Path(), "another");
    const Refusal refusals[] = {
        {.why = "issued by an authority the client does not trust",
         .trust = Refusal::Trust::Another,
         .logged = "the server's certificate does not verify: unable to get local issuer certificate"},
        {.why = "issued for another host",
         .altNames = "DNS:games.example.org",
         .logged = "the server's certificate does not verify: it is not issued for 127.0.0.1"},
        {.why = "for the address's name only, not the address",
         .altNames = "DNS:localhost",
         .logged = "not issued for 127.0.0.1"},
        {.why = "expired", .isExpired = true, .logged = "certificate has expired"},
        {.why = "not among the system's trusted certificates",
         .trust = Refusal::Trust::System,
         .logged = "unable to get local issuer"},
        {.why = "a plain port: no TLS answers the handshake",
         .isPlainPort = true,
         .logged = "is TLS served on this port?"},
    };
    for (const Refusal& refusal : refusals) {
        SCOPED_TRACE(refusal.why);
        Lettrix::Reset();
        // Every pass reuses the stem "server" and rewrites the same two files. The previous server
        // has already been removed at the end of its pass.
        StartServer(authority_.Issue("server", refusal.altNames, refusal.isExpired));
        const std::filesystem::path trusted = refusal.trust == Refusal::Trust::Ours      ? authority_.CertificateFile()
                                              : refusal.trust == Refusal::Trust::Another ? another.CertificateFile()
                                                                                         : std::filesystem::path();
        // On the plain port the client still has TLS switched on, so its handshake meets a
        // listener that does not speak TLS.
        StartConnector(refusal.isPlainPort ? server_->TcpPort() : server_->TlsPort(), "127.0.0.1", trusted);
        // The refusal alone has to end the worker; Kill() is not called until the end of the pass.
        ASSERT_TRUE(WaitUntil([&] { return !connector_->IsWorkerRunning(); })) << "the worker ends";
        EXPECT_FALSE(connector_->IsConnected());
        EXPECT_TRUE(log_.Contains("Connected = False"));
        EXPECT_FALSE(log_.Contains("Connected = True"));
        EXPECT_TRUE(AnyLine([&](const std::string& line) {
            return line.rfind("TLS handshake with 127.0.0.1 failed: ", 0) == 0 &&
                   line.find(refusal.logged) != std::string::npos;
        })) << "an error line says why";

        // Sent after the refusal on purpose: the request must be dropped, not kept for a later
        // connection or written to the open one. The pause gives a second attempt time to reach
        // the relay and be counted.
        connector_->Send(PacketAuthByMailOutput(u"someone@example.org", secret, 1));
        std::this_thread::sleep_for(100ms);
        EXPECT_EQ(relay_->Connections(), 1) << "no second try without TLS";
        const std::vector<std::uint8_t> sent = relay_->ClientBytes();
        // Some bytes must be there, because the client speaks first in TLS. This shows that the
        // connection reached the handshake and was not given up earlier.
        ASSERT_FALSE(sent.empty());
        EXPECT_EQ(sent[0], 0x16) << "only the handshake was sent";
        EXPECT_FALSE(relay_->ClientSent(Ascii(secret)));
        EXPECT_FALSE(relay_->ClientSent(Ascii(u"someone@example.org")));
        connector_->Kill();
        // Printed here because the server is removed on the next line, and TearDown() would find
        // none to ask for its log.
        if (HasFailure()) std::fprintf(stderr, "server log:\n%s\n", server_->Log().c_str());
        server_.reset();
    }
}

// The signing authority and the host are in order; only the CA file's path leads nowhere. The
// failure comes before a socket is opened, so the relay must count no connection.
TEST_F(TlsConnector, TrustedCertificatesThatCannotBeReadEndTheWorkerBeforeAnyConnection) {
    StartServer(authority_.Issue("server", "DNS:localhost,IP:127.0.0.1"));
    StartConnector(server_->TlsPort(), "127.0.0.1", keys_.Path() / "missing.pem");
    ASSERT_TRUE(WaitUntil([&] { return !connector_->IsWorkerRunning(); }));
    EXPECT_FALSE(connector_->IsConnected());
    // Only the beginning is compared, up to and including the path, so whatever follows it in the
    // line does not matter.
    EXPECT_TRUE(log_.ContainsPrefix("TLS: cannot read the trusted certificates from " +
                                    (keys_.Path() / "missing.pem").string()));
    // Leaves time for a connection to arrive, so that the zero below is not just an early look.
    std::this_thread::sleep_for(50ms);
    EXPECT_EQ(relay_->Connections(), 0);
}

}  // namespace
}  // namespace LettrixGame
