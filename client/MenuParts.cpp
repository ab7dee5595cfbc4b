// Windows fade in over the shade; their buttons are the screens' teal buttons.
#include "client/MenuParts.h"

#include "content/screens/ScreenParts.h"

#include "game/GameArt.h"

#include "platform/Animation.h"
#include "platform/ClosedByBack.h"

namespace LettrixClient {

using namespace Platform;
namespace Art = LettrixGame::Art;

// The click sound is requested before `onClick` runs, so it comes first even if the action hides
// the button. An empty `onClick` is allowed and leaves just the sound. The handler keeps a pointer
// to `world`, which must outlive the button.
GameObject& AddMenuButton(World& world, GameObject& parent, std::string name, std::u16string caption, Vector3 at,
                          Vector2 size, std::function<void()> onClick, float captionSize) {
    World* w = &world;
    return LettrixScreens::AddButton(
        parent, std::move(name), std::move(caption), at, size,
        [w, onClick = std::move(onClick)] {
            w->SendMessage("Sounds", "PlaySound", std::any(std::string("Click")));
            if (onClick) onClick();
        },
        captionSize);
}

// The operation name is moved into the handler and sent without an argument, after the click sound
// that AddMenuButton adds.
GameObject& AddClientButton(World& world, GameObject& parent, std::string name, std::u16string caption, Vector3 at,
                            Vector2 size, std::string operation, float captionSize) {
    World* w = &world;
    return AddMenuButton(
        world, parent, std::move(name), std::move(caption), at, size,
        [w, operation = std::move(operation)] { w->SendMessage("Client", operation); }, captionSize);
}

GameObject& AddWindow(GameObject& parent, std::string name, Vector3 at, Vector2 size, std::u16string title,
                      std::u16string text) {
    GameObject& window = parent.CreateChild(std::move(name));
    window.transform.localPosition = at;
    // The card lies at a larger z than the title and text, which puts it behind them for the
    // menu's camera at z -15.
    LettrixScreens::AddPanel(window, "Card", {0, 0, 0.05f}, size, Color::Hex(0xFFFBF4));
    // Placed from the card's top edge: a card 4 high has its title at y 1.45, and leaves 1.8 for
    // the body text.
    LettrixScreens::AddLabel(window, "Title", std::move(title), 0.42f, {0, size.y / 2 - 0.55f, -0.01f},
                             {size.x - 0.4f, 0.6f}, Art::ink, true);
    if (!text.empty()) {
        TextLabel& body = LettrixScreens::AddLabel(window, "Text", std::move(text), 0.3f, {0, 0.15f, -0.01f},
                                                   {size.x - 0.6f, size.y - 2.2f}, Art::ink);
        body.wraps = true;
    }
    window.AddComponent<Fade>().alpha = 1;
    Animator& animator = window.AddComponent<Animator>();
    animator.AddClip(LettrixScreens::Clip("Show", 0.2f,
                                          {{"", AnimatedProperty::Alpha, {{0, 0, Ease::EaseOut}, {0.2f, 1}}},
                                           {"", AnimatedProperty::Scale, {{0, 0.92f, Ease::EaseOut}, {0.2f, 1}}}}));
    // Must name the clip added above.
    animator.defaultClip = "Show";
    // Built hidden; whoever opens the window activates it.
    window.SetActive(false);
    return window;
}

GameObject& AddCloseButton(World& world, GameObject& window, std::u16string caption, Vector3 at, Vector2 size) {
    GameObject* self = &window;
    World* w = &world;
    GameObject& button = AddMenuButton(world, window, "Close", std::move(caption), at, size, [self, w] {
        self->SetActive(false);
        // The shade is looked up at the click, so it may be created after the window, and a scene
        // without one still closes the window.
        if (GameObject* shade = w->Find("BlockRect")) shade->SetActive(false);
    });
    ClosedByBackWith(window, button);
    return button;
}

void ClosedByBackWith(GameObject& window, GameObject& button) {
    auto* mark = window.GetComponent<ClosedByBack>();
    // A mark already there is reused, so a second call replaces the button that the Back key
    // clicks instead of adding a second component.
    if (mark == nullptr) mark = &window.AddComponent<ClosedByBack>();
    mark->close = ClosedByBack::Clicking(button);
}

}  // namespace LettrixClient
