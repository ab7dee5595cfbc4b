// One frame of a scene the size of the game screen (about 200 objects, 60 text labels) in the
// headless software renderer at 540 x 960: input and hit test, Update, tasks, animations, draw.
#include "platform/Animation.h"
#include "platform/Button.h"
#include "platform/Camera.h"
#include "platform/Canvas.h"
#include "platform/HeadlessApp.h"
#include "platform/HitBox.h"
#include "platform/Image.h"
#include "platform/Shapes.h"
#include "platform/SpriteRenderer.h"
#include "platform/TextLabel.h"

#include "engine/ContentFiles.h"

#include <benchmark/benchmark.h>

using namespace Platform;

namespace {

// Counts the frames in its label, as the move clock does once a second.
class Clock : public Component {
public:
    bool changesEveryFrame = false;
    void Update() override {
        ++frames_;
        // The owner must already have a TextLabel, since the pointer is used unchecked. The digit
        // is the number of full 30-frame periods, kept to one character by the modulo: frame 90
        // writes "0:30", frame 299 would give 9, and frame 300 wraps round to "0:00".
        if (changesEveryFrame || frames_ % 30 == 0)
            Owner().GetComponent<TextLabel>()->text =
                u"0:" + std::u16string(1, static_cast<char16_t>(u'0' + frames_ / 30 % 10)) + u"0";
    }

private:
    // Raised before the test in Update, so the first frame counts as 1 and the first periodic
    // write falls on frame 30, not at the start.
    int frames_ = 0;
};

// Tallies raised while the scene is built and reported as counters afterwards. Hidden objects
// count too, and nothing resets the tallies, so building twice into the same Counts would double
// them.
struct Counts {
    int objects = 0;
    int labels = 0;
};

// Fills an empty world from its roots down. The totals come to 189 objects and 64 labels whatever
// the two flags are, so runs with different flags stay comparable.
void BuildGameSizedScene(World& world, Counts& counts, bool clockChangesEveryFrame, bool isKeyboardShown) {
    // Static, so the three pictures are drawn once per process and shared by the worlds of later
    // runs.
    static const auto tile = MakeTexture(RoundedRectImage(96, 96, 14, Color::Hex(0xFFF8EC), 3, Color::Hex(0xD9CBB5)));
    static const auto key = MakeTexture(RoundedRectImage(56, 72, 10));
    static const auto badge = MakeTexture(DiscImage(40));
    // Children made here are counted automatically. Roots come from world.CreateObject instead and
    // need their own increment beside them.
    auto object = [&](GameObject& parent, std::string name) -> GameObject& {
        ++counts.objects;
        return parent.CreateChild(std::move(name));
    };

    GameObject& camera = world.CreateObject("Main Camera");
    ++counts.objects;
    camera.AddComponent<Camera>().halfHeight = 5;
    camera.tag = "MainCamera";

    // The board: 25 cells, each a tile, a letter, a bonus badge and a hit box.
    GameObject& board = world.CreateObject("Board");
    ++counts.objects;
    // The keyboard below indexes this string with 0 to 31, so it must keep at least 32 letters.
    const std::u16string alphabet = u"абвгдежзийклмнопрстуфхцчшщъыьэюя";
    for (int y = 0; y < 5; ++y) {
        for (int x = 0; x < 5; ++x) {
            GameObject& cell = object(board, "Cell" + std::to_string(x) + std::to_string(y));
            // Columns run from -2 to 2, centred on the board; rows run from -1.5 to 2.5, so the
            // middle row sits half a unit above its origin.
            cell.transform.localPosition = {x - 2.0f, y - 1.5f, 0};
            cell.AddComponent<SpriteRenderer>(Sprite::Whole(tile, 100));
            // As large as the spacing between cells, so neighbouring boxes meet without a gap.
            cell.AddComponent<HitBox>(Vector2{1, 1});
            GameObject& letter = object(cell, "Letter");
            // Row by row from the first letter: x = 2, y = 1 gives index 7, "з". The highest index
            // is 24, so the board shows the first 25 letters.
            letter.AddComponent<TextLabel>(std::u16string(1, alphabet[(x + 5 * y) % 32]), 0.6f).boxSize = {1, 1};
            ++counts.labels;
            GameObject& bonus = object(cell, "Bonus");
            bonus.transform.localPosition = {0.32f, 0.32f, -0.1f};
            bonus.AddComponent<SpriteRenderer>(Sprite::Whole(badge, 100)).color = Color::Hex(0x6A994E);
            // Leaves 8 of the 25 badges active, those where x + y is 0, 3 or 6.
            bonus.SetActive((x + y) % 3 == 0);
            GameObject& arrow = object(cell, "Arrow");
            arrow.transform.localPosition = {0, -0.4f, -0.1f};
            arrow.AddComponent<SpriteRenderer>().size = {0.3f, 0.08f};
            arrow.GetComponent<SpriteRenderer>()->color = Color::Hex(0x2B2D42, 180);
            // Only the five cells on the diagonal show an arrow.
            arrow.SetActive(x == y);
        }
    }

    GameObject& canvas = world.CreateObject("Canvas");
    ++counts.objects;
    canvas.AddComponent<Canvas>();
    // The status strip: two name plates with scores, the status line and the clock.
    for (int side = 0; side < 2; ++side) {
        GameObject& plate = object(canvas, side == 0 ? "Player1" : "Player2");
        UiRect::Anchored(plate.AddComponent<UiRect>(), {side == 0 ? 0.25f : 0.75f, 0.95f}, {250, 70}, {0.5f, 0.5f});
        plate.AddComponent<Image>(Color::Hex(0xFFF8EC));
        for (const char* part : {"Name", "Score"}) {
            GameObject& label = object(plate, part);
            // The std::string makes this compare text; two plain char pointers would compare
            // addresses.
            label.AddComponent<TextLabel>(part == std::string("Name") ? u"Игрок" : u"12", 24);
            ++counts.labels;
        }
    }
    GameObject& status = object(canvas, "Status");
    UiRect::Anchored(status.AddComponent<UiRect>(), {0.5f, 0.89f}, {500, 40}, {0.5f, 0.5f});
    status.AddComponent<TextLabel>(u"Ваш ход", 28);
    ++counts.labels;
    GameObject& clock = object(canvas, "Clock");
    UiRect::Anchored(clock.AddComponent<UiRect>(), {0.9f, 0.89f}, {80, 40}, {0.5f, 0.5f});
    clock.AddComponent<TextLabel>(u"0:00", 28);
    // Added after the label on the same object, which Clock::Update looks up and writes to.
    clock.AddComponent<Clock>().changesEveryFrame = clockChangesEveryFrame;
    ++counts.labels;
    // The row of controls.
    for (int i = 0; i < 6; ++i) {
        GameObject& button = object(canvas, "Control" + std::to_string(i));
        // Centres of six equal columns, from 0.5 / 6 to 5.5 / 6 of the width. The float 0.5f also
        // keeps the division from being an integer one.
        UiRect::Anchored(button.AddComponent<UiRect>(), {(i + 0.5f) / 6, 0.08f}, {80, 70}, {0.5f, 0.5f});
        button.AddComponent<Image>(Sprite::Whole(key));
        button.AddComponent<Button>();
        GameObject& icon = object(button, "Icon");
        UiRect::Anchored(icon.AddComponent<UiRect>(), {0.5f, 0.5f}, {40, 40}, {0.5f, 0.5f});
        icon.AddComponent<Image>(Sprite::Whole(badge), Color{255, 255, 255, 255});
    }
    // The letter keyboard: 32 keys with their letters, shown over the lower half.
    GameObject& keyboard = object(canvas, "Keyboard");
    UiRect::Anchored(keyboard.AddComponent<UiRect>(), {0.5f, 0.3f}, {520, 330}, {0.5f, 0.5f});
    keyboard.AddComponent<Image>(Color::Hex(0x2B2D42, 230));
    keyboard.AddComponent<Animator>();
    for (int i = 0; i < 32; ++i) {
        GameObject& keyObject = object(keyboard, "Key" + std::to_string(i));
        // Eight columns by four rows, where i / 8 is deliberately an integer division. Key 10 is
        // column 2, row 1, so its anchor is (0.3125, 0.625); subtracting from 1 gives later rows
        // lower anchors. A 520 x 330 panel leaves 65 x 82.5 for each key, hence a small gap around
        // 58 x 74.
        UiRect::Anchored(keyObject.AddComponent<UiRect>(), {(i % 8 + 0.5f) / 8, 1 - (i / 8 + 0.5f) / 4}, {58, 74},
                         {0.5f, 0.5f});
        keyObject.AddComponent<Image>(Sprite::Whole(key));
        keyObject.AddComponent<Button>();
        object(keyObject, "Text")
            .AddComponent<TextLabel>(std::u16string(1, alphabet[i]), 34, Color{255, 255, 255, 255})
            .style = FontStyle::Bold;
        ++counts.labels;
    }
    // The traced-word label and the two word lists.
    GameObject& word = object(canvas, "Word");
    UiRect::Anchored(word.AddComponent<UiRect>(), {0.5f, 0.82f}, {500, 50}, {0.5f, 0.5f});
    word.AddComponent<TextLabel>(u"слово", 36);
    ++counts.labels;
    // Hiding the parent comes last, once its keys exist. Its 65 objects and 32 labels remain in
    // the counts even when it is hidden.
    keyboard.SetActive(isKeyboardShown);
}

// Each call builds its own app and scene outside the timed loop, so an iteration costs exactly one
// RunFrame.
void FrameOfTheGameScreen(benchmark::State& state) {
    AppOptions options;
    options.fontDir = LettrixGame::ContentPath("fonts");
    options.logsToFile = false;
    HeadlessApp app(FakeClock{}, 1, options);
    Counts counts;
    // The arguments follow the order of ArgsProduct below: clock first, keyboard second, giving
    // four combinations.
    const bool clockChangesEveryFrame = state.range(0) != 0;
    const bool isKeyboardShown = state.range(1) != 0;
    // The builder captures this function's locals by reference, so the scene must be loaded before
    // the function returns.
    app.GetWorld().RegisterScene(
        "Bench", [&](World& world) { BuildGameSizedScene(world, counts, clockChangesEveryFrame, isKeyboardShown); });
    app.LoadScene("Bench");
    app.RunFrames(3);  // fonts opened, textures uploaded
    for (auto _ : state) app.App().RunFrame();
    state.counters["objects"] = counts.objects;
    state.counters["labels"] = counts.labels;
}
// The clock label re-rendered every frame or once a second; the letter keyboard shown or hidden.
BENCHMARK(FrameOfTheGameScreen)
    ->ArgsProduct({{0, 1}, {0, 1}})
    ->ArgNames({"clockEveryFrame", "keyboard"})
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
