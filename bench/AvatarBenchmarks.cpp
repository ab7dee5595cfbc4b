// The picture editor's costly steps at the default window size: a 24-megapixel camera JPEG
// opened until the first frame shows it (read, scaled decoding, the editor's JPEG passes, the
// frame), one zoom step with its frame, and the save of the 256 x 256 picture (the window
// drawn into its target, read back, encoded). Aims: open < 300 ms, save < 20 ms on one core.
#include "content/screens/AvatarEditorScreen.h"
#include "content/screens/PhotoPicker.h"
#include "content/screens/RealAvatarEditor.h"

#include "engine/ContentFiles.h"

#include "platform/HeadlessApp.h"
#include "platform/ImageCodecs.h"
#include "platform/PhotoFile.h"
#include "platform/PixelImage.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace {

using namespace Platform;

// A camera-like photo: smooth gradients with fine texture, so that it compresses as photos do.
const std::filesystem::path& BigPhoto() {
    static const std::filesystem::path path = [] {
        const std::filesystem::path file = std::filesystem::temp_directory_path() / "lettrix-bench-24mp.jpg";
        PixelImage image(6000, 4000);
        for (int y = 0; y < image.height; ++y)
            for (int x = 0; x < image.width; ++x) {
                const int noise = ((x * 7919 + y * 104729) >> 3) & 15;
                image.Set(x, y,
                          {static_cast<std::uint8_t>((x / 24 + noise) & 255), static_cast<std::uint8_t>((y / 16) & 255),
                           static_cast<std::uint8_t>((x + y) / 40 & 255), 255});
            }
        const std::vector<std::uint8_t> jpeg = EncodeJpeg(image, 90).value();
        std::ofstream(file, std::ios::binary)
            .write(reinterpret_cast<const char*>(jpeg.data()), static_cast<std::streamsize>(jpeg.size()));
        return file;
    }();
    return path;
}

struct Editor {
    HeadlessApp app{FakeClock{}, 1, [] {
                        AppOptions options;
                        options.fontDir = LettrixGame::ContentPath("fonts");
                        options.logsToFile = false;
                        return options;
                    }()};
    LettrixScreens::RealAvatarEditor* editor = nullptr;
    LettrixScreens::PhotoPicker* picker = nullptr;
    Editor() {
        LettrixScreens::RegisterAvatarEditorScreens(app.GetWorld());
        app.LoadScene(LettrixScreens::avatarEditorScreen);
        app.RunFrames(3);
        editor = app.Find(LettrixScreens::avatarEditorScreen)->GetComponent<LettrixScreens::RealAvatarEditor>();
        picker = LettrixScreens::FindPhotoPicker(app.GetWorld());
    }
};

void OpenA24MegapixelPhoto(benchmark::State& state) {
    const std::filesystem::path& photo = BigPhoto();
    Editor screen;
    for (auto _ : state) {
        if (!screen.picker->Deliver(photo)) state.SkipWithError("the photo was refused");
        screen.app.App().RunFrame();
    }
    const PhotoRead read = ReadPhotoFile(photo, screen.picker->shorterSideAtLeast);
    state.counters["decodedWidth"] = read.picture.width;
    state.counters["decodedHeight"] = read.picture.height;
}
BENCHMARK(OpenA24MegapixelPhoto)->Unit(benchmark::kMillisecond);

// The decoding alone, at full size and scaled, for comparison.
void DecodeA24MegapixelPhoto(benchmark::State& state) {
    std::ifstream file(BigPhoto(), std::ios::binary);
    const std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
    for (auto _ : state) benchmark::DoNotOptimize(ReadPhoto(bytes, static_cast<int>(state.range(0))));
}
BENCHMARK(DecodeA24MegapixelPhoto)->Arg(0)->Arg(1024)->ArgName("shorterSideAtLeast")->Unit(benchmark::kMillisecond);

void ZoomStep(benchmark::State& state) {
    Editor screen;
    screen.picker->Deliver(BigPhoto());
    screen.app.RunFrames(2);
    bool isIn = true;
    for (auto _ : state) {
        screen.editor->ScaleImage(isIn ? 1.25f : 0.8f);
        isIn = !isIn;
        screen.app.App().RunFrame();
    }
}
BENCHMARK(ZoomStep)->Unit(benchmark::kMillisecond);

void SaveTheAvatar(benchmark::State& state) {
    Editor screen;
    screen.picker->Deliver(BigPhoto());
    screen.editor->ScaleImage(1.25f);
    screen.app.RunFrames(2);
    for (auto _ : state) screen.editor->SaveImage();
}
BENCHMARK(SaveTheAvatar)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
