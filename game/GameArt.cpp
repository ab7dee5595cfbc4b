// Pictures drawn by code: shapes from the platform's shape helpers, composed with a soft
// shadow; chevrons and the star are filled polygons sampled 4 x 4 per pixel for smooth edges.
#include "game/GameArt.h"

#include "engine/Lettrix.h"

#include "platform/PixelImage.h"
#include "platform/Shapes.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <numbers>
#include <tuple>
#include <vector>

namespace LettrixGame::Art {
namespace {

using Platform::Color;
using Platform::PixelImage;
using Platform::Sprite;
using Platform::Vector2;

// Puts `top` over `base` at (left, topRow), blending by the top picture's alpha.
void Over(PixelImage& base, const PixelImage& top, int left, int topRow) {
    // Pixels falling outside the base are skipped one by one, so a picture may hang over any edge.
    // Fully clear source pixels leave the base as it was, which keeps whatever lies under a hollow
    // frame.
    for (int y = 0; y < top.height; ++y) {
        for (int x = 0; x < top.width; ++x) {
            const int bx = x + left, by = y + topRow;
            if (bx < 0 || by < 0 || bx >= base.width || by >= base.height) continue;
            const Color src = top.At(x, y);
            if (src.a == 0) continue;
            const Color dst = base.At(bx, by);
            const float sa = src.a / 255.0f, da = dst.a / 255.0f;
            // Colours are stored unmultiplied, so each channel is weighted by alpha and divided by
            // the resulting alpha. Half-opaque over opaque gives 0.5 + 1 * 0.5 = 1; over an empty
            // pixel the source colour comes through unchanged.
            const float outA = sa + da * (1 - sa);
            auto mix = [&](std::uint8_t s, std::uint8_t d) {
                return static_cast<std::uint8_t>(std::lround((s * sa + d * da * (1 - sa)) / std::max(outA, 1e-6f)));
            };
            base.Set(bx, by,
                     {mix(src.r, dst.r), mix(src.g, dst.g), mix(src.b, dst.b),
                      static_cast<std::uint8_t>(std::lround(outA * 255))});
        }
    }
}

// Even-odd test: a ray runs from the point towards greater x, and each edge it crosses flips the
// answer, so an odd count means inside. An empty polygon skips the loop and gives false.
bool InsidePolygon(const std::vector<Vector2>& polygon, Vector2 p) {
    bool inside = false;
    for (std::size_t i = 0, j = polygon.size() - 1; i < polygon.size(); j = i++) {
        const Vector2 a = polygon[i], b = polygon[j];
        // The first comparison demands ends on different sides of the ray, so a level edge is
        // rejected before the division by b.y - a.y could be by zero.
        if ((a.y > p.y) != (b.y > p.y) && p.x < (b.x - a.x) * (p.y - a.y) / (b.y - a.y) + a.x) inside = !inside;
    }
    return inside;
}

// A polygon in pixel coordinates (y down) filled with `fill`, edges anti-aliased.
PixelImage PolygonImage(int width, int height, const std::vector<Vector2>& polygon, Color fill) {
    PixelImage image(width, height);
    constexpr int samples = 4;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            int covered = 0;
            // Samples sit at the centres of a 4 x 4 grid, at 0.125, 0.375, 0.625 and 0.875 of the
            // pixel. Eight hits of sixteen make a coverage of 0.5; pixels with no hit stay clear.
            for (int sy = 0; sy < samples; ++sy)
                for (int sx = 0; sx < samples; ++sx)
                    covered += InsidePolygon(polygon, {x + (sx + 0.5f) / samples, y + (sy + 0.5f) / samples}) ? 1 : 0;
            if (covered > 0) image.Set(x, y, fill.WithAlpha(static_cast<float>(covered) / (samples * samples)));
        }
    }
    return image;
}

// A tile with a soft shadow below it: the picture is `size` plus room for the shadow.
PixelImage ShadowedTile(int size, Color fill, float borderWidth, Color border) {
    const int room = 10;
    PixelImage image(size + room, size + room);
    // Four faint layers, each 2 pixels smaller and moved in by 1, pile up towards the middle, so
    // the edge fades. For size 128 the largest ends at row 137, inside the 138-row picture, while
    // the tile drawn last ends at row 131 and leaves about 6 rows of shadow showing below it.
    for (int blur = 0; blur < 4; ++blur) {
        const PixelImage shadow =
            Platform::RoundedRectImage(size - blur * 2, size - blur * 2, 20, Color{43, 45, 66, 26});
        Over(image, shadow, room / 2 + blur, room / 2 + 4 + blur);
    }
    Over(image, Platform::RoundedRectImage(size, size, 20, fill, borderWidth, border), room / 2, room / 2 - 2);
    return image;
}

// Takes the picture by value so it can be moved into the texture. A 138-pixel tile with its shadow
// comes out 138 / 128, about 1.08 units wide, while its 128-pixel body is exactly one unit.
Sprite TileSprite(PixelImage image) {
    return Sprite::Whole(Platform::MakeTexture(std::move(image)), tilePixelsPerUnit);
}

// The points are fractions of a square with y down, scaled by `size` at the end. A direction of 0
// leaves the chevron pointing up.
std::vector<Vector2> Chevron(float size, int direction) {
    // Drawn pointing up, then turned a quarter per step clockwise.
    const std::array<Vector2, 6> up = {
        {{0.5f, 0.18f}, {0.86f, 0.56f}, {0.72f, 0.7f}, {0.5f, 0.46f}, {0.28f, 0.7f}, {0.14f, 0.56f}}};
    std::vector<Vector2> points;
    for (Vector2 p : up) {
        Vector2 q = p;
        // A quarter turn about the square's centre: the tip (0.5, 0.18) goes to (0.82, 0.5) on the
        // right, then to (0.5, 0.82) at the bottom, then to (0.18, 0.5) on the left.
        for (int turn = 0; turn < direction; ++turn) q = {1 - q.y, q.x};
        points.push_back({q.x * size, q.y * size});
    }
    return points;
}

// Ten corners 36 degrees apart alternate between the outer and inner radius, starting straight up
// because y grows downwards. The lower tips reach only about 0.40 of the size below the centre
// against 0.5 above, so the centre is moved down by 0.04 to balance the star in its square.
std::vector<Vector2> Star(float size) {
    std::vector<Vector2> points;
    for (int k = 0; k < 10; ++k) {
        const float radius = (k % 2 == 0 ? 0.5f : 0.24f) * size;
        const float angle = -std::numbers::pi_v<float> / 2 + k * std::numbers::pi_v<float> / 5;
        points.push_back({size / 2 + radius * std::cos(angle), size / 2 + 0.04f * size + radius * std::sin(angle)});
    }
    return points;
}

}  // namespace

// The pictures are made at the first call and kept, so the returned reference stays good for later
// frames. The array follows the order of TileLayer, which is used as its index: a new or moved
// layer needs the same change here.
const Sprite& Tile(TileLayer layer) {
    static const std::array<Sprite, 3> tiles = {
        TileSprite(ShadowedTile(128, cream, 3, Color::Hex(0xD9CBB5))),
        TileSprite(ShadowedTile(128, amber, 3, Color::Hex(0xC9913A))),
        TileSprite(ShadowedTile(128, teal, 8, Color::Hex(0x1B6B61))),
    };
    return tiles[static_cast<int>(layer)];
}

// Built with the same size as the letter tiles, so exchanging one for the other does not shift the
// cell.
const Sprite& EmptyPlacedTile() {
    static const Sprite tile = TileSprite(ShadowedTile(128, Color::Hex(0xDDF1EE), 8, teal));
    return tile;
}

const Sprite& Slot() {
    static const Sprite slot = [] {
        PixelImage image(138, 138);
        // The 120-pixel shape is centred in the tile's 138-pixel canvas: 9 + 120 + 9.
        Over(image, Platform::RoundedRectImage(120, 120, 20, Color::Hex(0xEADFCB), 2, Color::Hex(0xDCCFB8)), 9, 9);
        return TileSprite(std::move(image));
    }();
    return slot;
}

const Sprite& Marker() {
    static const Sprite marker = [] {
        PixelImage image(138, 138);
        // Placed to match the body of a tile rather than the canvas: its middle row is 8 + 59 =
        // 67, the same as a tile's 3 + 64, since the tile sits higher to leave room for its
        // shadow.
        Over(image, Platform::RoundedRectImage(118, 118, 20, teal.WithAlpha(0.12f), 7, teal.WithAlpha(0.45f)), 10, 8);
        return TileSprite(std::move(image));
    }();
    return marker;
}

const Sprite& CursorFrame() {
    static const Sprite frame = [] {
        PixelImage image(140, 140);
        // Both frames have a clear fill, so the tile under the cursor can be seen through them.
        // Each is centred in 140 pixels: 2 + 136 + 2 and 11 + 118 + 11.
        Over(image, Platform::RoundedRectImage(136, 136, 26, Color{0, 0, 0, 0}, 10, ink), 2, 2);
        Over(image, Platform::RoundedRectImage(118, 118, 18, Color{0, 0, 0, 0}, 4, amber), 11, 11);
        return TileSprite(std::move(image));
    }();
    return frame;
}

const Sprite& Arrow(int direction) {
    static const std::array<Sprite, CellArrow::count> arrows = [] {
        std::array<Sprite, CellArrow::count> made;
        for (int d = 0; d < CellArrow::count; ++d)
            made[d] =
                Sprite::Whole(Platform::MakeTexture(PolygonImage(40, 40, Chevron(40, d), ink.WithAlpha(0.75f))), 128);
        return made;
    }();
    return arrows[std::clamp(direction, CellArrow::FromBelow, CellArrow::FromRight)];
}

const Sprite& BonusBadge(int kind) {
    static const std::array<Sprite, BonusKind::count> badges = [] {
        std::array<Sprite, BonusKind::count> made;
        // Each badge is stored under its own kind, so BonusKind's values must fit the array of
        // `count` entries.
        for (int k = BonusKind::first; k <= BonusKind::last; ++k) {
            PixelImage image(112, 112);
            if (k == BonusKind::DoubleWord) {
                Over(image, PolygonImage(112, 112, Star(112), gold), 0, 0);
            } else {
                // The split relies on the order of BonusKind: kinds before PlusOne are coral, the
                // others green, with DoubleWord already taken by the star. The ring goes on after
                // the disc, or the disc would cover it.
                Over(image, Platform::DiscImage(96, k < BonusKind::PlusOne ? coral : green), 8, 8);
                Over(image, Platform::RingImage(96, 5, Color{255, 255, 255, 200}), 8, 8);
            }
            made[k] = Sprite::Whole(Platform::MakeTexture(std::move(image)), 160);
        }
        return made;
    }();
    return badges[std::clamp(kind, BonusKind::first, BonusKind::last)];
}

const Sprite& ButtonShape() {
    static const Sprite shape = Sprite::Whole(Platform::MakeTexture(Platform::RoundedRectImage(256, 96, 30)), 100);
    return shape;
}

const Sprite& KeyShape() {
    static const Sprite shape =
        Sprite::Whole(Platform::MakeTexture(ShadowedTile(110, cream, 3, Color::Hex(0xC9B99E))), 128);
    return shape;
}

const Sprite& PanelShape() {
    static const Sprite shape = Sprite::Whole(Platform::MakeTexture(Platform::RoundedRectImage(256, 256, 36)), 100);
    return shape;
}

const Sprite& RoundedShape(Vector2 size, float radiusUnits) {
    static std::map<std::tuple<int, int, int>, Sprite> made;
    const int width = std::max(2, static_cast<int>(std::lround(size.x * 100))),
              height = std::max(2, static_cast<int>(std::lround(size.y * 100)));
    const int radius = static_cast<int>(std::lround(radiusUnits * 100));
    // One lookup both finds and reserves the entry, and the picture is drawn only for a new key. A
    // std::map does not move its entries when others are added, so references handed out earlier
    // stay valid.
    auto [at, isNew] = made.try_emplace({width, height, radius});
    if (isNew)
        at->second = Sprite::Whole(
            Platform::MakeTexture(Platform::RoundedRectImage(width, height, static_cast<float>(radius))), 100);
    return at->second;
}

// 96 pixels at 96 per unit make the disc one unit across, so a scale set on it is its diameter in
// units.
const Sprite& Disc() {
    static const Sprite shape = Sprite::Whole(Platform::MakeTexture(Platform::DiscImage(96)), 96);
    return shape;
}

}  // namespace LettrixGame::Art
