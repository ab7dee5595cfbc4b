// A picture made in the editor, end to end against a real lettrix-server: opened from the
// card, a photo dropped onto the window, saved; the server then serves the very picture the
// window showed (within JPEG's error) at the account's address on its HTTP side.
#include "tests/online/OnlinePlayer.h"
#include "tests/platform/TemporaryFolder.h"
#include "tests/platform/TestPhotos.h"
#include "tests/server/ServerProcess.h"

#include "content/screens/RealAvatarEditor.h"

#include "platform/ImageCodecs.h"

#include <httplib.h>

#include <gtest/gtest.h>

namespace OnlineTests {
namespace {

double MeanDifference(const Platform::PixelImage& a, const Platform::PixelImage& b) {
    if (a.width != b.width || a.height != b.height) return 255;
    double sum = 0;
    for (std::size_t k = 0; k < a.rgba.size(); k += 4)
        for (std::size_t c = 0; c < 3; ++c) sum += std::abs(int(a.rgba[k + c]) - int(b.rgba[k + c]));
    return sum / (3.0 * a.width * a.height);
}

TEST(OnlineAvatarEditor, APictureSavedInTheEditorIsServedByThePictureServer) {
    LettrixServer::ServerProcess server;
    server.Start();
    OnlinePlayer player(server.HttpPort());
    ASSERT_TRUE(player.StartAndSignIn());
    const std::int32_t user = Lettrix::userID;
    ASSERT_NE(user, 0);

    ASSERT_TRUE(player.App().Tap("EditAvatar"));
    ASSERT_TRUE(player.Pump([&] { return player.App().ActiveScene() == LettrixScreens::avatarEditorScreen; }));
    player.App().RunFrames(3);
    TemporaryFolder folder;
    TestPhotos::Write(folder / "photo.jpg", TestPhotos::Jpeg(1200, 800));
    player.App().DropFile(folder / "photo.jpg");
    player.App().RunFrames(2);
    ASSERT_TRUE(player.App().Tap("ZoomIn"));
    auto* editor =
        player.App().Find(LettrixScreens::avatarEditorScreen)->GetComponent<LettrixScreens::RealAvatarEditor>();
    const std::optional<Platform::PixelImage> shown = editor->WindowPicture();
    ASSERT_TRUE(shown.has_value());
    LettrixClient::ClientLogic* before = player.Client();
    ASSERT_TRUE(player.App().Tap("Save"));

    // The upload ends in the menu under a new controller, which signs in afresh.
    ASSERT_TRUE(player.Pump(
        [&] { return player.Client() != nullptr && player.Client() != before && player.IsSignedIn(); }, 30s))
        << server.Log();
    httplib::Client http("127.0.0.1", server.HttpPort());
    const httplib::Result reply = http.Get("/Avatars/" + std::to_string(user) + ".jpg");
    ASSERT_TRUE(reply) << server.Log();
    ASSERT_EQ(reply->status, 200);
    const std::optional<Platform::PixelImage> served = Platform::DecodeImage(std::string_view(reply->body));
    ASSERT_TRUE(served.has_value());
    EXPECT_EQ(served->width, 256);
    EXPECT_EQ(served->height, 256);
    EXPECT_LT(MeanDifference(*served, *shown), 4.0);
}

}  // namespace
}  // namespace OnlineTests
