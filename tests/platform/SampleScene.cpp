// The sample's builders. The menu shows a title, a world tile row and one button; the button
// loads the board scene, where a Cyrillic label greets the player.
#include "SampleScene.h"

#include "platform/Animation.h"
#include "platform/Button.h"
#include "platform/Camera.h"
#include "platform/Canvas.h"
#include "platform/Image.h"
#include "platform/Shapes.h"
#include "platform/SpriteRenderer.h"
#include "platform/TextLabel.h"

using namespace Platform;

namespace SampleScene {
namespace {

// Builds two small scenes out of helpers that each add one piece to a World, such as a camera, a
// label or a button. Register stores the two builders by name, and each scene's button loads the
// other one by name, so control passes back and forth between them. The menu builder also makes
// the Keeper object, which outlives scene changes, counts the pings sent by the menu's button and
// notes when its two waits have ended.
void AddCamera(World& world) {
    GameObject& camera = world.CreateObject("Main Camera");
    camera.tag = "MainCamera";
    camera.AddComponent<Camera>().halfHeight = 5;
}

GameObject& AddCanvas(World& world) {
    GameObject& canvas = world.CreateObject("Canvas");
    canvas.AddComponent<Canvas>();
    return canvas;
}

GameObject& AddLabel(GameObject& parent, std::string name, std::u16string text, float size, Vector2 anchor,
                     Vector2 box) {
    GameObject& label = parent.CreateChild(std::move(name));
    UiRect::Anchored(label.AddComponent<UiRect>(), anchor, box, {0.5f, 0.5f});
    label.AddComponent<TextLabel>(std::move(text), size);
    return label;
}

// The anchor is a fraction of the canvas counted from the bottom: on a 540 x 960 screen {0.5,
// 0.25} centres the button at pixel (270, 720) from the top left.
GameObject& AddButton(GameObject& parent, std::string name, std::u16string caption, Vector2 anchor) {
    GameObject& button = parent.CreateChild(std::move(name));
    UiRect::Anchored(button.AddComponent<UiRect>(), anchor, {300, 90}, {0.5f, 0.5f});
    // One small rounded picture, sliced: its corners keep their radius at any button size.
    static const auto rounded = MakeTexture(RoundedRectImage(64, 64, 24));
    // The slice border equals the corner radius of 24, so each curve lies wholly in a corner piece
    // and only the 16 pixels between the borders stretch.
    button.AddComponent<Image>(Sprite::Sliced(rounded, 24)).isSliced = true;
    button.AddComponent<Button>();
    GameObject& label = button.CreateChild("Text");
    label.AddComponent<TextLabel>(std::move(caption), 40, Color{255, 255, 255, 255}).style = FontStyle::Bold;
    return button;
}

void AddTiles(World& world) {
    // Built on the first call and shared by later builds of the menu. At 100 pixels per unit the
    // 96-pixel picture is 0.96 units wide, which the letter's box size below must match.
    static const auto tile = MakeTexture(RoundedRectImage(96, 96, 16, Color::Hex(0xFFF8EC), 3, Color::Hex(0xD9CBB5)));
    GameObject& row = world.CreateObject("Tiles");
    const std::u16string letters = u"слово";
    for (int i = 0; i < 5; ++i) {
        GameObject& cell = row.CreateChild("Cell" + std::to_string(i));
        // Cells 0 to 4 land at x = -2 to 2, one unit apart, which leaves a gap of 0.04 between
        // tiles.
        cell.transform.localPosition = {static_cast<float>(i - 2), 0, 0};
        cell.AddComponent<SpriteRenderer>(Sprite::Whole(tile, 100));
        // Takes one UTF-16 unit per cell, which is a whole letter here; the loop's 5 must not
        // exceed the length of the word.
        TextLabel& letter = cell.AddComponent<TextLabel>(std::u16string(1, letters[i]), 0.6f);
        letter.style = FontStyle::Bold;
        letter.verticalAlign = VerticalAlign::MiddleOfLetters;
        letter.boxSize = {0.96f, 0.96f};
    }
}

void BuildMenu(World& world) {
    AddCamera(world);
    AddTiles(world);
    GameObject& canvas = AddCanvas(world);
    GameObject& title = AddLabel(canvas, "Title", u"Леттрикс", 64, {0.5f, 0.85f}, {500, 90});
    title.GetComponent<TextLabel>()->style = FontStyle::Bold;
    // The title drops in from above the screen and settles with an ease-out.
    Animator& animator = title.AddComponent<Animator>();
    AnimationClip drop;
    drop.name = "Drop";
    drop.lengthSeconds = 0.5f;
    drop.tracks.push_back({"", AnimatedProperty::PositionY, {{0, 200, Ease::EaseOut}, {0.5f, 0}}});
    drop.tracks.push_back({"", AnimatedProperty::Alpha, {{0, 0}, {0.3f, 1}}});
    animator.AddClip(std::move(drop));
    animator.defaultClip = "Drop";
    Button& play = *AddButton(canvas, "PlayButton", u"Играть", {0.5f, 0.25f}).GetComponent<Button>();
    World* target = &world;
    // The handler runs long after this builder has returned, so it holds a copy of the pointer and
    // needs the world to outlive the button.
    play.OnClick([target] {
        target->SendMessage("Keeper", "Ping");
        target->LoadScene("SampleBoard");
    });
    // The menu is built again on each return from the board, when the kept object is still there;
    // without this check there would be a second Keeper.
    if (world.Find("Keeper") == nullptr) {
        GameObject& keeper = world.CreateObject("Keeper");
        keeper.AddComponent<Keeper>();
    }
}

void BuildBoard(World& world) {
    AddCamera(world);
    GameObject& canvas = AddCanvas(world);
    AddLabel(canvas, "Greeting", u"Привет, игрок! Ёжик съел щи.", 40, {0.5f, 0.6f}, {520, 80});
    AddButton(canvas, "BackButton", u"Назад", {0.5f, 0.2f}).GetComponent<Button>()->OnClick([&world] {
        world.LoadScene("SampleMenu");
    });
}

}  // namespace

void Keeper::Awake() {
    GetWorld().KeepOnLoad(Owner());
    RegisterOperation("Ping", [this](const std::any&) { ++pings; });
}

void Keeper::Start() {
    StartTask(WaitBoth());
}

// The waits run one after the other: the 0.5 s of real time start counting only once 1.0 s of game
// time has passed, so a pause during the first holds up both.
Task Keeper::WaitBoth() {
    co_await WaitForSeconds{1.0};
    hasWaitedGameTime = true;
    co_await WaitForSecondsRealtime{0.5};
    hasWaitedRealTime = true;
}

void Register(World& world) {
    world.RegisterScene("SampleMenu", [](World& w) { BuildMenu(w); });
    world.RegisterScene("SampleBoard", [](World& w) { BuildBoard(w); });
}

}  // namespace SampleScene
