// The picture editor's screen in the headless app, with a stand-in for the client controller
// on "Client" that records the messages the editor sends it, and photos made by the test.
#pragma once
#include "../platform/TemporaryFolder.h"
#include "../platform/TestPhotos.h"

#include "content/screens/AvatarEditorScreen.h"
#include "content/screens/PhotoChooser.h"
#include "content/screens/PhotoPicker.h"
#include "content/screens/RealAvatarEditor.h"

#include "engine/ContentFiles.h"
#include "engine/Lettrix.h"

#include "platform/Camera.h"
#include "platform/HeadlessApp.h"
#include "platform/SpriteRenderer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

namespace AvatarTests {

// Tests of the picture screens run on this base: a headless app, a temporary folder for photos,
// and this component in place of the client controller. It answers the editor's operations by
// recording their payloads, which the tests read through `client_`. The fixture creates it before
// the scene loads, then offers access to the screen's objects and converts world units to screen
// pixels. The free functions at the end turn and compare the pictures taken that way.
class ClientStandIn : public Platform::Component {
public:
    std::vector<std::vector<std::uint8_t>> uploads;
    std::vector<std::u16string> messages;
    int menuLoads = 0;
    void Awake() override {
        RegisterOperation("UploadAvatar", [this](const std::any& bytes) {
            // The pointer form of `any_cast` gives null for another type instead of throwing, so a
            // payload of the wrong type is not recorded and shows up as a missing upload.
            if (const auto* jpeg = std::any_cast<std::vector<std::uint8_t>>(&bytes)) uploads.push_back(*jpeg);
        });
        RegisterOperation("ShowMessage", [this](const std::any& text) {
            if (const auto* value = std::any_cast<std::u16string>(&text)) messages.push_back(*value);
        });
        RegisterOperation("LoadMenuThenOnline", [this](const std::any&) { ++menuLoads; });
    }
};

inline Platform::AppOptions EditorOptions() {
    Platform::AppOptions options;
    options.fontDir = LettrixGame::ContentPath("fonts");
    // Only the variable's presence counts, not its value. Both sides double, from 270 x 480 to 540
    // x 960, so the proportions stay the same and positions must be worked out from the output
    // size.
    const bool isForDocs = std::getenv("LETTRIX_SCREENSHOT_DIR") != nullptr;
    options.width = isForDocs ? 540 : 270;
    options.height = isForDocs ? 960 : 480;
    options.logsToFile = false;
    return options;
}

class EditorTest : public ::testing::Test {
protected:
    explicit EditorTest(const char* screen = LettrixScreens::avatarEditorScreen) : screen_(screen) {}
    void SetUp() override {
        // `Lettrix` holds static state such as `userAvatar`, which would otherwise pass from one
        // test to the next; it is reset before and after each test.
        LettrixGame::Lettrix::Reset();
        Platform::World& world = app_.GetWorld();
        Platform::GameObject& clientObject = world.CreateObject("Client");
        client_ = &clientObject.AddComponent<ClientStandIn>();
        world.KeepOnLoad(clientObject);
        LettrixScreens::RegisterAvatarEditorScreens(world);
        app_.LoadScene(screen_);
        app_.RunFrames(2);
        // The crop screen shares this fixture, so the chooser is set up only where the screen has
        // one.
        if (app_.Find("PhotoChooser") != nullptr) Chooser().startFolder = folder_.Path();
    }
    void TearDown() override { LettrixGame::Lettrix::Reset(); }

    LettrixScreens::RealAvatarEditor& Editor() {
        return *app_.Find(LettrixScreens::avatarEditorScreen)->GetComponent<LettrixScreens::RealAvatarEditor>();
    }
    LettrixScreens::PhotoPicker& Picker() { return *LettrixScreens::FindPhotoPicker(app_.GetWorld()); }
    LettrixScreens::PhotoChooser& Chooser() {
        return *app_.Find("PhotoChooser")->GetComponent<LettrixScreens::PhotoChooser>();
    }
    Platform::SpriteRenderer& PhotoLook() {
        return *app_.Find("Window/Avatar")->GetComponent<Platform::SpriteRenderer>();
    }
    // Null while no photo is shown, so tests can check for that without touching an empty sprite.
    const Platform::Texture* PhotoTexture() { return PhotoLook().sprite ? PhotoLook().sprite->texture.get() : nullptr; }
    std::u16string Message() { return app_.Find("PhotoMessage")->GetComponent<Platform::TextLabel>()->text; }

    std::filesystem::path WriteJpeg(const std::string& name, int width, int height) {
        TestPhotos::Write(folder_ / name, TestPhotos::Jpeg(width, height));
        return folder_ / name;
    }

    // Screen pixels per world unit and the window's centre on screen.
    float PixelsPerUnit() {
        const Platform::Vector2 output = app_.App().GetRenderer().OutputSize();
        const auto* camera = app_.Find("Main Camera")->GetComponent<Platform::Camera>();
        // The camera sees twice its half height from top to bottom. With a half height of 5, an
        // output 480 pixels high gives 48 pixels per unit.
        return output.y / (2 * camera->EffectiveHalfHeight(output));
    }
    Platform::Vector2 WindowCentre(std::string_view window = "Window") {
        const Platform::Vector2 output = app_.App().GetRenderer().OutputSize();
        const auto* camera = app_.Find("Main Camera")->GetComponent<Platform::Camera>();
        return camera->WorldToScreen(app_.Find(window)->WorldPosition().XY(), output);
    }
    // What the window shows on screen, resampled to the saved picture's size.
    Platform::PixelImage WindowOnScreen(std::string_view window = "Window", float units = 5) {
        // Takes the square of `units` world units around the window's centre. At 48 pixels per
        // unit the default 5 gives 240 x 240 pixels, which are then scaled to the saved size so
        // that `MeanDifference` can compare them one to one.
        const Platform::PixelImage screen = app_.Screenshot();
        const float side = units * PixelsPerUnit();
        const Platform::Vector2 centre = WindowCentre(window);
        const int x0 = static_cast<int>(std::lround(centre.x - side / 2));
        const int y0 = static_cast<int>(std::lround(centre.y - side / 2));
        const int n = static_cast<int>(std::lround(side));
        Platform::PixelImage crop(n, n);
        for (int y = 0; y < n; ++y)
            for (int x = 0; x < n; ++x) crop.Set(x, y, screen.At(x0 + x, y0 + y));
        return Platform::ResizeBilinear(crop, LettrixScreens::avatarSide, LettrixScreens::avatarSide);
    }

    const char* screen_;
    TemporaryFolder folder_;
    // Declared after `folder_`, so the app is destroyed first, while the photo folder still
    // exists.
    Platform::HeadlessApp app_{Platform::FakeClock{}, 5, EditorOptions()};
    // Not owned: the component belongs to its object in the app's world.
    ClientStandIn* client_ = nullptr;
};

// The picture turned by a quarter, clockwise or not.
inline Platform::PixelImage QuarterTurn(const Platform::PixelImage& in, bool isClockwise) {
    // Only square pictures work, since `n` serves as both width and height. Clockwise, the
    // output's top right pixel (n - 1, 0) is read from the input's top left (0, 0). The two
    // directions undo each other.
    const int n = in.width;  // square
    Platform::PixelImage out(n, n);
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x) out.Set(x, y, isClockwise ? in.At(y, n - 1 - x) : in.At(n - 1 - y, x));
    return out;
}

// The mean difference per channel, 0..255.
inline double MeanDifference(const Platform::PixelImage& a, const Platform::PixelImage& b) {
    // Pictures of different sizes count as completely different, so a wrong size fails a threshold
    // check instead of reading past the end.
    if (a.width != b.width || a.height != b.height) return 255;
    double sum = 0;
    // Steps over whole RGBA pixels and leaves the alpha out, which is why the sum is divided by 3
    // channels and not 4.
    for (std::size_t k = 0; k < a.rgba.size(); k += 4)
        for (std::size_t c = 0; c < 3; ++c) sum += std::abs(int(a.rgba[k + c]) - int(b.rgba[k + c]));
    return sum / (3.0 * a.width * a.height);
}

}  // namespace AvatarTests
