// A line or block of text drawn with the shipped font. Game text is UTF-16; the renderer
// converts at the SDL edge. In the world the box is `boxSize` around the pivot; on a canvas
// it is the object's UiRect.
#pragma once
#include "platform/Component.h"
#include "platform/Geometry.h"

#include <string>

namespace Platform {

enum class FontStyle { Regular, Bold };
enum class HorizontalAlign { Left, Center, Right };
// MiddleOfLetters centres the body of the lower-case letters (baseline to x-height) rather than
// the whole line: a single letter on a tile or key then looks centred.
enum class VerticalAlign { Top, Middle, Bottom, MiddleOfLetters };

class TextLabel : public Component {
public:
    std::unique_ptr<Component> Clone() const override { return std::make_unique<TextLabel>(*this); }
    TextLabel() = default;
    explicit TextLabel(std::u16string t, float size = 32, Color c = Color::Hex(0x2B2D42))
        : text(std::move(t)), fontSize(size), color(c) {}
    std::u16string text;
    float fontSize = 32;  // the font's size (its em) in local units: canvas units or world units
    FontStyle style = FontStyle::Regular;
    Color color = Color::Hex(0x2B2D42);
    HorizontalAlign horizontalAlign = HorizontalAlign::Center;
    VerticalAlign verticalAlign = VerticalAlign::Middle;
    bool wraps = false;         // break lines at the box's width (line feeds always break)
    bool shrinksToFit = false;  // a line wider than the box gets a smaller font, down to minFontSize
    float minFontSize = 8;
    Vector2 boxSize{4, 1};      // world labels only
    Vector2 pivot{0.5f, 0.5f};  // world labels only
    int sortingOrder = 0;
};

}  // namespace Platform
