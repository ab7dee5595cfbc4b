// Image codecs and resizing, render targets with read-back, sound and the link opener.
#include "PlatformTestApp.h"
#include "TemporaryFolder.h"

#include "platform/Audio.h"
#include "platform/Clipboard.h"
#include "platform/ImageCodecs.h"
#include "platform/Renderer.h"
#include "platform/Shapes.h"
#include "platform/SpriteRenderer.h"
#include "platform/UrlOpener.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <fstream>
#include <thread>

using namespace Platform;
using namespace std::chrono_literals;

namespace {

// Red grows from left to right, green from top to bottom, and alpha falls by one per column, so
// swapped axes or a lost alpha show up. In a picture 37 wide, column 18 gets red 18 * 255 / 36 =
// 127 and alpha 237. The max() keeps a side of one pixel from dividing by zero.
PixelImage Gradient(int width, int height) {
    PixelImage image(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.Set(x, y,
                      {static_cast<std::uint8_t>(x * 255 / std::max(width - 1, 1)),
                       static_cast<std::uint8_t>(y * 255 / std::max(height - 1, 1)), 128,
                       static_cast<std::uint8_t>(255 - x)});
    return image;
}

TEST(ImageCodecs, PngRoundTripIsExactAlphaIncluded) {
    // The sides differ, so a codec that mixed up width and height would not return an equal
    // picture.
    const PixelImage original = Gradient(37, 19);
    const auto png = EncodePng(original);
    ASSERT_TRUE(png.has_value());
    EXPECT_EQ(DecodePng(*png), original);
    EXPECT_EQ(DecodeImage(*png), original);
}

TEST(ImageCodecs, JpegRoundTripKeepsThePictureClose) {
    PixelImage original = Gradient(64, 48);
    // JPEG stores no alpha, so the original is made opaque first; otherwise the comparison would
    // count the gradient's alpha as an error.
    for (std::size_t i = 3; i < original.rgba.size(); i += 4) original.rgba[i] = 255;
    const auto jpeg = EncodeJpeg(original);
    ASSERT_TRUE(jpeg.has_value());
    // FF D8 is the marker a JPEG stream starts with.
    EXPECT_EQ((*jpeg)[0], 0xFF);
    EXPECT_EQ((*jpeg)[1], 0xD8);
    const auto decoded = DecodeImage(*jpeg);
    ASSERT_TRUE(decoded.has_value());
    ASSERT_EQ(decoded->width, 64);
    ASSERT_EQ(decoded->height, 48);
    double error = 0;
    // Adds up the absolute differences over all bytes, alpha included; divided by their number,
    // the mean has to stay below 3 of 255.
    for (std::size_t i = 0; i < original.rgba.size(); ++i) error += std::abs(original.rgba[i] - decoded->rgba[i]);
    EXPECT_LT(error / original.rgba.size(), 3.0);
    // A lower quality gives a smaller file: the quality setting reaches the encoder.
    EXPECT_LT(EncodeJpeg(original, 20)->size(), jpeg->size());
}

TEST(ImageCodecs, RefusesDamagedOrForeignData) {
    const std::vector<std::uint8_t> empty;
    const std::vector<std::uint8_t> text{'h', 'e', 'l', 'l', 'o'};
    auto truncatedPng = *EncodePng(Gradient(16, 16));
    // Half of the file keeps the PNG signature and header, so the refusal has to come from the
    // missing picture data.
    truncatedPng.resize(truncatedPng.size() / 2);
    auto truncatedJpeg = *EncodeJpeg(Gradient(16, 16));
    // Twenty bytes still begin like a JPEG but end long before any picture data.
    truncatedJpeg.resize(20);
    // The casts give all four pointers one type, which the braced list of a range-for needs in
    // order to deduce its own.
    for (const std::vector<std::uint8_t>* bytes :
         {&empty, &text, static_cast<const std::vector<std::uint8_t>*>(&truncatedPng),
          static_cast<const std::vector<std::uint8_t>*>(&truncatedJpeg)})
        EXPECT_FALSE(DecodeImage(*bytes).has_value());
    EXPECT_FALSE(EncodePng(PixelImage{}).has_value());
    EXPECT_FALSE(EncodeJpeg(PixelImage{}).has_value());
}

TEST(ResizeBilinear, KeepsSizeExactlyAndBlendsNeighbours) {
    const PixelImage original = Gradient(5, 3);
    EXPECT_EQ(ResizeBilinear(original, 5, 3), original);
    PixelImage pair(2, 1);
    pair.Set(0, 0, {0, 0, 0, 255});
    pair.Set(1, 0, {200, 100, 50, 255});
    // Pixel x of the wide picture samples the pair at (x + 0.5) * 2 / 4 - 0.5. For x = 1 that is
    // 0.25, so red is 50, green 25 and blue 12.5, rounded to 13; for x = 0 and x = 3 it falls
    // outside the two centres and the edge colour is held.
    const PixelImage wide = ResizeBilinear(pair, 4, 1);
    EXPECT_EQ(wide.At(0, 0), (Color{0, 0, 0, 255}));     // beyond the first centre: held
    EXPECT_EQ(wide.At(1, 0), (Color{50, 25, 13, 255}));  // a quarter of the way
    EXPECT_EQ(wide.At(3, 0), (Color{200, 100, 50, 255}));
    EXPECT_EQ(ResizeBilinear(Gradient(300, 200), 256, 256).width, 256);
    // A side of zero gives an empty picture instead of a failure.
    EXPECT_TRUE(ResizeBilinear(original, 0, 3).IsEmpty());
    // A single pixel has no neighbour to blend with, so enlarging it must repeat its colour.
    EXPECT_EQ(ResizeBilinear(Gradient(1, 1), 3, 3).At(2, 2), Gradient(1, 1).At(0, 0));
}

// Draws a second camera into a texture, reads the pixels back, and checks that neither camera
// shows what is meant for the other.
TEST(RenderTarget, CameraDrawsOffScreenAndThePixelsReadBack) {
    HeadlessApp app(FakeClock{}, 1, WithShippedFonts());
    const auto target = MakeRenderTarget(256, 256);
    LoadTestScene(app, [&](World& world, GameObject&) {
        GameObject& editor = world.CreateObject("EditorCamera");
        editor.transform.localPosition = {100, 0, 0};  // looks at its own corner of the world
        editor.layer = 1;
        Camera& camera = editor.AddComponent<Camera>();
        // On a square target this shows 2 x 2 units, x from 99 to 101 and y from -1 to 1, at 128
        // pixels per unit. The unit square centred on (100.5, 0.5) then covers the top-right
        // quarter.
        camera.halfHeight = 1;
        camera.target = target;
        camera.backgroundColor = {0, 0, 255, 255};
        // Selects layer 1 alone, the layer the square is put on.
        camera.cullingMask = 1u << 1;
        GameObject& square = world.CreateObject("Square");
        square.layer = 1;
        square.transform.localPosition = {100.5f, 0.5f, 0};
        square.AddComponent<SpriteRenderer>().size = {1, 1};
        square.GetComponent<SpriteRenderer>()->color = {255, 0, 0, 255};
    });
    app.RunFrames(1);
    const auto pixels = app.App().GetRenderer().ReadPixels(*target);
    ASSERT_TRUE(pixels.has_value());
    ASSERT_EQ(pixels->width, 256);
    // Rows count downwards from the top, so pixel (192, 64) is the centre of the square at world
    // (100.5, 0.5).
    EXPECT_EQ(pixels->At(192, 64), (Color{255, 0, 0, 255}));  // the square fills the top-right quarter
    EXPECT_EQ(pixels->At(64, 192), (Color{0, 0, 255, 255}));
    EXPECT_EQ(app.PixelAt(270, 480), paperColor);  // the main camera does not see layer 1
}

TEST(Audio, CountsPlaysAndObeysTheMasterVolumeWithoutADevice) {
    Audio audio(/*isSilent=*/true);
    const std::vector<std::int16_t> samples(441, 1000);
    const auto tap = audio.FromSamples("tap1", samples, 44100);
    ASSERT_NE(tap, nullptr);
    // A silent Audio reports -1 because no channel plays, yet it still counts the play and
    // remembers the name, which lets headless tests check sounds.
    EXPECT_EQ(audio.Play(*tap), -1);
    EXPECT_EQ(audio.PlayCount(), 1u);
    EXPECT_EQ(audio.LastPlayed(), "tap1");
    // Values above the range are clamped: 2.0 becomes 1.0.
    audio.SetMasterVolume(2.0f);
    EXPECT_EQ(audio.MasterVolume(), 1.0f);
    audio.SetMasterVolume(0);
    EXPECT_EQ(audio.MasterVolume(), 0.0f);
    // A file that cannot be loaded gives null, not an exception.
    EXPECT_EQ(audio.Load("/no/such/sound.wav"), nullptr);
}

TEST(Audio, SoundSourcePlaysThroughTheWorld) {
    HeadlessApp app(FakeClock{}, 1, WithShippedFonts());
    const std::vector<std::int16_t> samples(100, 0);
    GameObject& object = app.GetWorld().CreateObject("Chime");
    AudioSource& source = object.AddComponent<AudioSource>();
    source.clip = app.App().Sound().FromSamples("chime", samples, 22050);
    source.Play();
    // The name turns up in the app's own Audio, so the component found it through the world it
    // lives in.
    EXPECT_EQ(app.App().Sound().LastPlayed(), "chime");
    EXPECT_FALSE(source.IsPlaying());  // silent headless
}

TEST(UrlOpener, AllowsOnlyWebAndMailLinks) {
    // The scheme is matched without regard to case, and a link needs something after it. Blanks
    // and line breaks are refused, and so is "--help", which xdg-open would take for an option.
    const std::vector<std::pair<const char*, bool>> cases = {
        {"https://example.org/privacypolicy.php", true},
        {"HTTP://example.org/", true},
        {"mailto:friend@example.org?subject=Lettrix", true},
        {"file:///etc/passwd", false},
        {"javascript:alert(1)", false},
        {"--help", false},
        {"https://example.org/a b", false},
        {"https://example.org/\n--x", false},
        {"https://", false},
        {"", false},
    };
    std::vector<std::string> launched;
    // Replaces the launcher, so no program runs; it records the arguments and returns 0, the value
    // that stands for nothing started.
    UrlOpener opener([&](const std::vector<std::string>& arguments) {
        launched = arguments;
        return pid_t{0};
    });
    for (const auto& [url, isAllowed] : cases) {
        SCOPED_TRACE(url);
        // A refused link never reaches the launcher, so without this the arguments of the previous
        // case would remain and look like a launch.
        launched.clear();
        opener.Open(url);
        EXPECT_EQ(!launched.empty(), isAllowed);
        if (isAllowed) {
            EXPECT_EQ(launched, (std::vector<std::string>{"xdg-open", url}));
        }
    }
}

TEST(UrlOpener, StartsXdgOpenWithoutAShell) {
    TemporaryFolder folder;
    const auto program = folder / "xdg-open";
    const auto record = folder / "opened.txt";
    std::ofstream(program) << "#!/bin/sh\nprintf '%s' \"$1\" > '" << record.string() << "'\n";
    ::chmod(program.c_str(), 0700);
    const std::string previousPath = std::getenv("PATH") != nullptr ? std::getenv("PATH") : "";
    ::setenv("PATH", (folder.Path().string() + ":" + previousPath).c_str(), 1);
    UrlOpener opener;
    // A shell would split this at the semicolon and the ampersand and expand the dollar
    // expressions, so an unchanged record means that no shell handled it.
    const std::string url = "https://example.org/?a=1;touch${IFS}pwned&b=$(id)";
    // The changed PATH has to last until Open has started the program, so it is put back after
    // this call.
    EXPECT_TRUE(opener.Open(url));
    ::setenv("PATH", previousPath.c_str(), 1);
    // ReapFinished collects ended programs and so lowers RunningCount. The record is read after
    // this loop, once the program has had its time to write it.
    for (int i = 0; i < 2000 && opener.RunningCount() > 0; ++i) {
        std::this_thread::sleep_for(5ms);
        opener.ReapFinished();
    }
    EXPECT_EQ(opener.RunningCount(), 0u);
    std::ifstream opened(record);
    const std::string text{std::istreambuf_iterator<char>(opened), std::istreambuf_iterator<char>()};
    EXPECT_EQ(text, url);  // one argument, untouched by any shell
    EXPECT_FALSE(std::filesystem::exists(folder / "pwned"));
}

// The failure comes at once when nothing starts, and when the opener program has ended badly
// (xdg-open without a browser ends with 3); a program that succeeds is no failure.
TEST(UrlOpener, ReportsALinkThatDidNotOpen) {
    struct Case {
        const char* what;
        std::string url;
        std::optional<int> exitCode;  // none: the program does not start
        bool fails;
    };
    // The refused link is paired with exit code 0: had it been launched, it would count as opened,
    // so its failure can come only from the refusal.
    const Case cases[] = {
        {"refused link", "file:///etc/passwd", 0, true},
        {"no program", "https://example.org/", std::nullopt, true},
        {"no browser", "https://example.org/", 3, true},
        {"opened", "https://example.org/", 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Plays the opener program: a shell that exits at once with the wanted code, or a pid of 0
        // when nothing is to start.
        UrlOpener opener([&](const std::vector<std::string>&) {
            return c.exitCode ? Spawn({"sh", "-c", "exit " + std::to_string(*c.exitCode)}) : pid_t{0};
        });
        int failures = 0;
        // The callback refers to a local of this round, so the loop below waits for the program to
        // be reaped before the round ends.
        opener.Open(c.url, [&] { ++failures; });
        for (int i = 0; i < 2000 && opener.RunningCount() > 0; ++i) {
            std::this_thread::sleep_for(5ms);
            opener.ReapFinished();
        }
        EXPECT_EQ(opener.RunningCount(), 0u);
        // Comparing with exactly 1 also catches a failure that is reported twice.
        EXPECT_EQ(failures, c.fails ? 1 : 0);
    }
}

}  // namespace

namespace {

// Text outside ASCII has to come back unchanged from the clipboard the world's services offer in a
// headless app.
TEST(Clipboard, HeadlessKeepsTheSharedTextForTests) {
    HeadlessApp app{FakeClock{}, 1};
    Clipboard* clipboard = app.GetWorld().GetServices().clipboard;
    ASSERT_NE(clipboard, nullptr);
    EXPECT_TRUE(clipboard->SetText(u"Сыграем в Леттрикс?"));
    EXPECT_EQ(clipboard->Text(), u"Сыграем в Леттрикс?");
}

}  // namespace

namespace {

// The CRC-32 PNG chunks carry, so a doctored header still passes libpng's check.
std::uint32_t Crc32(const std::uint8_t* bytes, std::size_t size) {
    // Starts with all bits set and is inverted at the end, as the PNG checksum requires.
    std::uint32_t crc = 0xFFFFFFFFu;
    for (std::size_t i = 0; i < size; ++i) {
        crc ^= bytes[i];
        // Handles one bit per round: 0u - (crc & 1u) is all ones when the lowest bit is set and
        // zero otherwise, so the polynomial is applied without a branch.
        for (int bit = 0; bit < 8; ++bit) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return crc ^ 0xFFFFFFFFu;
}

TEST(ImageCodecs, RefusesAPngWhoseHeaderClaimsAHugePicture) {
    auto png = *EncodePng(Gradient(4, 4));
    // The IHDR chunk: length at 8, type at 12, width and height (big-endian) at 16 and 20, CRC at 29.
    // 65536 pixels a side: without the size limit the decoder would first allocate 16 GiB of RGBA.
    const std::uint8_t huge[] = {0x00, 0x01, 0x00, 0x00};
    std::copy(std::begin(huge), std::end(huge), png.begin() + 16);
    std::copy(std::begin(huge), std::end(huge), png.begin() + 20);
    // The checksum covers the chunk's type and data but not its length: 4 + 13 = 17 bytes from
    // offset 12, ending right before the CRC at 29.
    const std::uint32_t crc = Crc32(png.data() + 12, 17);
    // Writes the most significant byte first, with shifts of 24, 16, 8 and 0.
    for (int i = 0; i < 4; ++i) png[29 + i] = static_cast<std::uint8_t>(crc >> (24 - 8 * i));
    EXPECT_FALSE(DecodeImage(png).has_value());
}

}  // namespace
