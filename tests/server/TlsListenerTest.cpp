// The optional TLS listener: the same protocol inside TLS, beside the plain port.
#include "tests/protocol/TestCertificates.h"
#include "tests/server/ServerProcess.h"
#include "tests/server/TempDir.h"

#include "protocol/Codec.h"
#include "protocol/Framing.h"

#include <asio/connect.hpp>
#include <asio/io_context.hpp>
#include <asio/ip/tcp.hpp>
#include <asio/read.hpp>
#include <asio/ssl.hpp>
#include <asio/write.hpp>

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace LettrixServer {
namespace {

using namespace LettrixGame;

// Talks to a running server's TLS port in two ways: a client that completes the handshake
// registers an account, and one that sends plain protocol bytes is cut off. TlsSettings points the
// server at a certificate issued for the test and asks for port 0, so the system picks a free port
// that TlsPort() gives after Start(). In both tests the key folder is declared before the server
// and is therefore removed only after the server object is gone.
std::map<std::string, std::string> TlsSettings(const TestCertificate& certificate) {
    return {{"tls_listen", "127.0.0.1:0"},
            {"tls_certificate", certificate.certificateFile.string()},
            {"tls_private_key", certificate.privateKeyFile.string()}};
}

TEST(TlsListener, RegistersAnAccountOverTls) {
    TempDir keys;
    const TestAuthority authority(keys.Path(), "test");
    ServerProcess server(TlsSettings(authority.Issue("server", "DNS:localhost,IP:127.0.0.1")));
    server.Start();
    ASSERT_NE(server.TlsPort(), 0);

    asio::io_context io;
    asio::ssl::context context(asio::ssl::context::tls_client);
    // The test authority is in no system trust list, so it is loaded as the root here. With
    // verify_peer the handshake throws when the server's chain does not lead to it.
    context.load_verify_file(authority.CertificateFile().string());
    asio::ssl::stream<asio::ip::tcp::socket> stream(io, context);
    stream.set_verify_mode(asio::ssl::verify_peer);
    stream.next_layer().connect({asio::ip::make_address("127.0.0.1"), server.TlsPort()});
    stream.handshake(asio::ssl::stream_base::client);
    asio::write(stream, asio::buffer(EncodeFrame(AutoregRequest{3, u"ru"})));
    FrameAssembler frames(FrameDirection::ServerMessage);
    std::vector<uint8_t> packet, buffer(4096);
    std::vector<ServerMessage> received;
    // Reads do not follow message borders: one may bring half a frame or both messages, so the
    // assembler collects bytes until two are decoded. This read_some overload throws when the
    // server closes early, which fails the test instead of looping forever.
    while (received.size() < 2) {
        const std::size_t got = stream.read_some(asio::buffer(buffer));
        frames.Append(std::span(buffer.data(), got));
        while (frames.Next(packet) == FrameStatus::Frame) received.push_back(DecodeServerMessage(packet));
    }
    ASSERT_TRUE(std::holds_alternative<AutoregMessage>(received[0]));
    EXPECT_EQ(std::get<AutoregMessage>(received[0]).passwordHash.size(), 32u);
    EXPECT_TRUE(std::holds_alternative<UserInfoMessage>(received[1]));
}

TEST(TlsListener, DropsAPlainClientOnTheTlsPort) {
    TempDir keys;
    const TestAuthority authority(keys.Path(), "test");
    ServerProcess server(TlsSettings(authority.Issue("server", "DNS:localhost,IP:127.0.0.1")));
    server.Start();
    asio::io_context io;
    asio::ip::tcp::socket plain(io);
    plain.connect({asio::ip::make_address("127.0.0.1"), server.TlsPort()});
    asio::write(plain, asio::buffer(EncodeFrame(AutoregRequest{3, u"ru"})));
    std::vector<uint8_t> buffer(64);
    // With an error code passed in, the close becomes a result to inspect instead of an exception.
    std::error_code error;
    // The handshake fails on the plain bytes and the server closes: TLS alert bytes at most, then the end.
    for (int k = 0; k < 10 && !error; ++k) plain.read_some(asio::buffer(buffer), error);
    // Either ending is a close: TCP sends a reset instead of an orderly end when a socket is
    // closed with received bytes still unread.
    EXPECT_TRUE(error == asio::error::eof || error == asio::error::connection_reset) << error.message();
}

}  // namespace
}  // namespace LettrixServer
