// Letter tiles with their tilt and their letter in the pixels. The board's letter layers are
// tilted a little, each cell differently; the software renderer draws a rotated picture through
// a slow path every frame, so a tilted layer's pictures carry the tilt in their pixels instead
// and are drawn upright (see TiltedLetter).
#pragma once
#include "game/GameArt.h"

#include "platform/Component.h"
#include "platform/Texture.h"

namespace LettrixGame {

// The tile of `layer` with `letter` (or, for u' ', the chosen-but-empty look of the placed
// layer), turned by `degrees` counter-clockwise; made on first use, at half-degree steps.
const Platform::Sprite& TiltedTile(Art::TileLayer layer, char16_t letter, float degrees);

// On a letter picture under a tilted layer: when shown, takes the tilted picture for its
// layer's angle and turns itself back by that angle, so it is drawn on the fast upright path.
class TiltedLetter : public Platform::Component {
public:
    TiltedLetter(Art::TileLayer l, char16_t c) : layer(l), letter(c) {}
    Art::TileLayer layer;
    char16_t letter;

    void OnEnable() override;

private:
    float shownDegrees_ = 1000;
};

}  // namespace LettrixGame
