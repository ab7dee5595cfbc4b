// Buttons and panels are stretched rounded shapes drawn by code; captions are always white on
// the teal, darker teal and grey looks, which keeps their contrast readable.
#include "content/screens/ScreenParts.h"

#include "game/GameArt.h"
#include "game/WorldButton.h"

#include "platform/Button.h"
#include "platform/HitBox.h"
#include "platform/SpriteRenderer.h"

#include <algorithm>

namespace LettrixScreens {

using namespace Platform;
namespace Art = LettrixGame::Art;

TextLabel& AddLabel(GameObject& parent, std::string name, std::u16string text, float size, Vector3 at, Vector2 box,
                    Color color, bool isBold) {
    GameObject& object = parent.CreateChild(std::move(name));
    object.transform.localPosition = at;
    TextLabel& label = object.AddComponent<TextLabel>(std::move(text), size, color);
    label.boxSize = box;
    label.shrinksToFit = true;
    // Shrinking stops at 40% of the asked size: a label of 0.5 goes no lower than 0.2.
    label.minFontSize = size * 0.4f;
    if (isBold) label.style = FontStyle::Bold;
    return label;
}

GameObject& AddPanel(GameObject& parent, std::string name, Vector3 at, Vector2 size, Color color) {
    GameObject& panel = parent.CreateChild(std::move(name));
    panel.transform.localPosition = at;
    // The corner radius is 30% of the shorter side, but at most 0.36: a 0.28 swatch gets 0.084,
    // while a 5.8 x 9.2 window is held at 0.36.
    SpriteRenderer& look =
        panel.AddComponent<SpriteRenderer>(Art::RoundedShape(size, std::min(0.36f, std::min(size.x, size.y) * 0.3f)));
    look.color = color;
    return panel;
}

GameObject& AddButton(GameObject& parent, std::string name, std::u16string caption, Vector3 at, Vector2 size,
                      std::function<void()> onClick, float captionSize) {
    GameObject& button = parent.CreateChild(std::move(name));
    button.transform.localPosition = at;
    button.AddComponent<HitBox>(size);
    const Color looks[3] = {Art::teal, Art::tealDark, Art::grey};
    const char* names[3] = {"Normal", "Pressed", "Disabled"};
    // The looks must be created before the caption, since they are known by child index. The
    // pressed one is drawn slightly smaller, so a 2.4 x 0.66 button appears to sink to about 2.3 x
    // 0.62, while the touch area keeps its full size. Only the normal look starts active.
    for (int k = 0; k < 3; ++k) {
        GameObject& look = button.CreateChild(names[k]);
        const Vector2 drawn = k == 1 ? Vector2{size.x * 0.96f, size.y * 0.94f} : size;
        SpriteRenderer& shape =
            look.AddComponent<SpriteRenderer>(Art::RoundedShape(drawn, std::min(drawn.x, drawn.y) * 0.3f));
        shape.color = looks[k];
        look.SetActive(k == 0);
    }
    TextLabel& text = AddLabel(button, "Caption", std::move(caption), captionSize, {0, 0, -0.01f},
                               {size.x * 0.92f, size.y}, Art::white, true);
    text.sortingOrder = 2;
    // Without a callback the button gets neither a Button nor ButtonLooks: it keeps its touch area
    // and its normal look, and the caller must add any behaviour.
    if (onClick) {
        button.AddComponent<Button>().OnClick(std::move(onClick));
        button.AddComponent<LettrixGame::ButtonLooks>();
    }
    return button;
}

// The veil is a child of the window, so it appears and goes with it. Its z of 0.2 puts it behind
// the window's card, which callers place at 0.1.
GameObject& AddShade(GameObject& parent) {
    GameObject& shade = parent.CreateChild("Shade");
    shade.transform.localPosition.z = 0.2f;
    SpriteRenderer& dim = shade.AddComponent<SpriteRenderer>(Art::RoundedShape({4, 4}, 0));
    // The small square shape is stretched to 40 x 40; with a radius of 0 there are no corners to
    // distort.
    dim.size = {40, 40};
    dim.color = Art::ink.WithAlpha(0.55f);
    shade.AddComponent<HitBox>(Vector2{40, 40});  // the screen behind takes no presses
    return shade;
}

}  // namespace LettrixScreens
