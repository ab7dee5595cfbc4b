// The app's side of the protocol — SocketConnector, the request classes and the decoders —
// against a real lettrix-server on loopback: sign-up, sign-in by digest, ping, version check,
// a table with the server's computer player and a surrender.
#include "connector/PacketAuthByHashOutput.h"
#include "connector/PacketAutoregOutput.h"
#include "connector/PacketCheckClientVersionOutput.h"
#include "connector/PacketFindGameOutput.h"
#include "connector/PacketPingOutput.h"
#include "connector/PacketUserFoldOutput.h"
#include "connector/SocketConnector.h"
#include "connector/UserProfile.h"
#include "engine/Lettrix.h"
#include "tests/protocol/LogCapture.h"
#include "tests/protocol/MainLoop.h"
#include "tests/server/ServerProcess.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <mutex>
#include <thread>

namespace LettrixGame {
namespace {

using namespace std::chrono_literals;

// The results of the protocol land in the statics of Lettrix and in the current UserProfile, so
// both are cleared before and after each test. The test thread applies what the connector's worker
// received, inside WaitUntil; without such a wait the statics don't follow the replies.
class ClientAgainstServer : public ::testing::Test {
protected:
    // The port is known only once the server has started, and it is set after the reset so that
    // the reset can't undo it.
    void SetUp() override {
        Lettrix::Reset();
        UserProfile::getCurrentUser().ResetForTests();
        server_.Start();
        Lettrix::port = server_.TcpPort();
    }
    // The connector is stopped first, before the statics it works with are cleared.
    void TearDown() override {
        connector_.Kill();
        if (HasFailure()) std::fprintf(stderr, "server log:\n%s\n", server_.Log().c_str());
        Lettrix::Reset();
        UserProfile::getCurrentUser().ResetForTests();
    }
    // Applies what the worker hands over until the condition holds or ten seconds pass.
    bool WaitUntil(const std::function<bool()>& condition) { return WaitUntilApplied(connector_, condition, 10s); }
    // ASSERT works by returning, so this helper has to be void, and a failure here ends the helper
    // but not the test that called it.
    void Connect() {
        connector_.Start();
        ASSERT_TRUE(WaitUntil([&] { return connector_.IsConnected(); }));
    }
    void SignUp() {
        connector_.Send(PacketAutoregOutput(u"ru", 0));
        ASSERT_TRUE(WaitUntil([] { return Lettrix::newUserInfo; }));
    }

    // Members are destroyed in reverse order: the connector goes before the server, and the log
    // capture outlives both.
    LogCapture log_;
    LettrixServer::ServerProcess server_;
    SocketConnector connector_;
};

TEST_F(ClientAgainstServer, SignsUpAndIsAnsweredAsTheAppExpects) {
    Connect();
    connector_.Send(PacketCheckClientVersionOutput(123));
    EXPECT_TRUE(WaitUntil([] { return Lettrix::versionInfo == 1; }));
    SignUp();
    const UserProfile& profile = UserProfile::getCurrentUser();
    EXPECT_GT(profile.getUserId(), 0);
    EXPECT_EQ(Lettrix::userID, profile.getUserId());
    ASSERT_TRUE(profile.getPasswordHash().has_value());
    EXPECT_EQ(profile.getPasswordHash()->size(), 64u);
    EXPECT_EQ(Lettrix::passwordHash, profile.getPasswordHash());
    ASSERT_TRUE(Lettrix::userName.has_value());
    // rfind with position 0 looks only at the beginning, so this tests for a prefix; what follows
    // it is left open.
    EXPECT_EQ(Lettrix::userName->rfind(u"Гость", 0), 0u);
    EXPECT_TRUE(Lettrix::isLoggedIn);
    EXPECT_FALSE(Lettrix::regFail);
}

TEST_F(ClientAgainstServer, SignsInAgainByDigestOnANewConnection) {
    Connect();
    SignUp();
    // Copies, because the second sign-in writes to the same statics and the old values are needed
    // for the packet and the comparison.
    std::int32_t userID = 0;
    std::u16string digest, name;
    userID = Lettrix::userID;
    digest = *Lettrix::passwordHash;
    name = *Lettrix::userName;
    // Still true from the sign-up; if it stayed so, the wait after the digest packet would succeed
    // at once, without any answer.
    Lettrix::newUserInfo = false;
    Lettrix::isLoggedIn = false;
    Connect();  // a new socket; the old session ends
    connector_.Send(PacketAuthByHashOutput(userID, name, digest));
    ASSERT_TRUE(WaitUntil([] { return Lettrix::newUserInfo; }));
    // The ping shows that the new session goes on answering after the sign-in.
    connector_.Send(PacketPingOutput{});
    EXPECT_TRUE(WaitUntil([] { return Lettrix::pingIsDone; }));
    EXPECT_EQ(Lettrix::userID, userID);
    EXPECT_FALSE(Lettrix::inCorrectProfile);
    // The digest is enough to sign in with, so it must not appear in any captured log line.
    for (const std::string& line : log_.Lines())
        EXPECT_EQ(line.find(std::string(digest.begin(), digest.end())), std::string::npos);
}

TEST_F(ClientAgainstServer, GetsATableWithTheServersPlayerAndLosesBySurrender) {
    Connect();
    SignUp();
    connector_.Send(PacketFindGameOutput(5, 1));
    ASSERT_TRUE(WaitUntil([] { return Lettrix::tableID > 0; }));
    std::int32_t tableID = 0;
    tableID = Lettrix::tableID;
    EXPECT_TRUE(Lettrix::isServerBot);
    ASSERT_TRUE(Lettrix::field.has_value());
    EXPECT_EQ(Lettrix::words[0].size(), 5u);
    // The first word has five letters and lies along row 2, one letter to a column: (0, 2) holds
    // its letter 0 and (4, 2) its letter 4.
    for (std::int32_t x = 0; x < 5; ++x)
        EXPECT_EQ((*Lettrix::field)(x, 2), Lettrix::words[0][static_cast<std::size_t>(x)]);
    EXPECT_EQ(Lettrix::lastWord, 0);
    EXPECT_TRUE(Lettrix::gameOverStatus == -2 || Lettrix::gameOverStatus == -3);
    // Sets one definite value, whichever of the two it was, so the 0 awaited below can only come
    // from the surrender.
    Lettrix::gameOverStatus = -2;  // the game screen's mark of a game in progress
    connector_.Send(PacketUserFoldOutput(1, 0, tableID));
    EXPECT_TRUE(WaitUntil([] { return Lettrix::gameOverStatus == 0; }));
}

}  // namespace
}  // namespace LettrixGame
