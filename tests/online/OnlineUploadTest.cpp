// The profile picture upload from the signed-in app to a real lettrix-server: the token over the
// game connection, the form over HTTP, the menu again; and the give-up when no token comes.
#include "tests/online/OnlinePlayer.h"
#include "tests/server/ServerProcess.h"

#include "connector/SocketConnector.h"

#include "platform/ImageCodecs.h"
#include "platform/PixelImage.h"

#include <gtest/gtest.h>

#include <any>
#include <mutex>

namespace OnlineTests {
namespace {

std::vector<std::uint8_t> TestPicture() {
    Platform::PixelImage image(256, 256);
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x)
            image.Set(x, y, Platform::Color{static_cast<std::uint8_t>(x), static_cast<std::uint8_t>(y), 120, 255});
    return Platform::EncodeJpeg(image).value();
}

int PictureState() {
    return Lettrix::playerAvatarStatus;
}

TEST(OnlineUpload, ThePictureReachesTheServerAndTheNextSignInSaysSo) {
    LettrixServer::ServerProcess server;
    server.Start();
    OnlinePlayer player(server.HttpPort());
    ASSERT_TRUE(player.StartAndSignIn());
    EXPECT_EQ(PictureState(), 0);
    LettrixClient::ClientLogic* before = player.Client();

    player.App().Find("Client")->SendMessage("UploadAvatar", std::any(TestPicture()));
    // The menu is loaded again under a new controller, which signs in afresh.
    ASSERT_TRUE(player.Pump(
        [&] { return player.Client() != nullptr && player.Client() != before && player.IsSignedIn(); }, 30s))
        << server.Log();
    ASSERT_TRUE(player.Pump([&] { return PictureState() == 2; }, 10s)) << server.Log();
    EXPECT_EQ(player.App().ActiveScene(), "NewMenu");
}

TEST(OnlineUpload, WithoutATokenTheUploadGivesUpAndTheMenuSignsInAgain) {
    LettrixServer::ServerProcess server;
    server.Start();
    OnlinePlayer player(server.HttpPort());
    ASSERT_TRUE(player.StartAndSignIn());
    LettrixClient::ClientLogic* before = player.Client();

    // The token request goes out on a connection that has just gone, so no answer ever comes.
    before->sConnector->Kill();
    player.App().Find("Client")->SendMessage("UploadAvatar", std::any(TestPicture()));
    ASSERT_TRUE(player.Pump([&] { return player.Client() != nullptr && player.Client() != before; }, 30s));
    EXPECT_GE(player.App().GetWorld().Time().gameSeconds, 15.0);
    ASSERT_TRUE(player.Pump([&] { return player.IsSignedIn(); }, 30s)) << server.Log();
    player.PumpFor(500ms);
    EXPECT_EQ(PictureState(), 0) << "nothing was uploaded";
}

}  // namespace
}  // namespace OnlineTests
