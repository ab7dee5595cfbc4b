// Coverage is estimated from the signed distance to the shape's edge, one pixel wide.
#include "platform/Shapes.h"

#include <algorithm>
#include <cmath>

namespace Platform {
namespace {

// Signed distance from p to a rounded rectangle centred at the origin (negative inside).
float RoundedRectDistance(float px, float py, float halfWidth, float halfHeight, float radius) {
    // Folds the point into one quadrant and measures from the corner arc's centre. With half sizes
    // 10, radius 4 and the point (9, 0), qx is 3 and qy is -6, so the result is 3 + 0 - 4 = -1,
    // one pixel inside.
    const float qx = std::fabs(px) - (halfWidth - radius);
    const float qy = std::fabs(py) - (halfHeight - radius);
    const float outside = std::hypot(std::max(qx, 0.0f), std::max(qy, 0.0f));
    return outside + std::min(std::max(qx, qy), 0.0f) - radius;
}

float Coverage(float distance) {
    // A pixel centre on the edge gets 0.5; half a pixel further in gives 1, half a pixel further
    // out gives 0.
    return std::clamp(0.5f - distance, 0.0f, 1.0f);
}

Color Scaled(Color color, float coverage) {
    return {color.r, color.g, color.b, static_cast<std::uint8_t>(std::lround(color.a * coverage))};
}

// Blends `top` over `bottom` (straight alpha).
Color Over(Color top, Color bottom) {
    const float ta = top.a / 255.0f, ba = bottom.a / 255.0f;
    const float a = ta + ba * (1 - ta);
    // Two fully transparent colours would otherwise divide by zero in mix.
    if (a <= 0) return {0, 0, 0, 0};
    auto mix = [&](std::uint8_t t, std::uint8_t b) {
        // Each colour is weighted by its share of the alpha, then divided by the total to return
        // to straight alpha. White at alpha 51 over opaque black gives 255 * 0.2 / 1 = 51.
        return static_cast<std::uint8_t>(std::lround((t * ta + b * ba * (1 - ta)) / a));
    };
    return {mix(top.r, bottom.r), mix(top.g, bottom.g), mix(top.b, bottom.b),
            static_cast<std::uint8_t>(std::lround(a * 255))};
}

}  // namespace

PixelImage RoundedRectImage(int width, int height, float radius, Color fill, float borderWidth, Color border) {
    PixelImage image(width, height);
    const float halfWidth = width / 2.0f, halfHeight = height / 2.0f;
    // A radius above half the shorter side would make the arc centres cross over. A 100 by 20
    // image asked for radius 50 gets 10, a pill shape.
    radius = std::clamp(radius, 0.0f, std::min(halfWidth, halfHeight));
    const float innerRadius = std::max(radius - borderWidth, 0.0f);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            // Samples at pixel centres relative to the middle: width 4 gives -1.5, -0.5, 0.5 and
            // 1.5, so both halves come out alike.
            const float px = x + 0.5f - halfWidth, py = y + 0.5f - halfHeight;
            const float outer = RoundedRectDistance(px, py, halfWidth, halfHeight, radius);
            Color pixel = Scaled(fill, Coverage(outer));
            if (borderWidth > 0) {
                const float inner =
                    RoundedRectDistance(px, py, halfWidth - borderWidth, halfHeight - borderWidth, innerRadius);
                // Inside the outer edge and outside the inner one. The fill already lies beneath,
                // so a pixel on the inner edge mixes half border with fill and leaves no gap.
                const float ring = std::min(Coverage(outer), 1.0f - Coverage(inner));
                pixel = Over(Scaled(border, ring), pixel);
            }
            image.Set(x, y, pixel);
        }
    }
    return image;
}

PixelImage DiscImage(int diameter, Color fill) {
    PixelImage image(diameter, diameter);
    const float radius = diameter / 2.0f;
    for (int y = 0; y < diameter; ++y)
        for (int x = 0; x < diameter; ++x)
            image.Set(x, y, Scaled(fill, Coverage(std::hypot(x + 0.5f - radius, y + 0.5f - radius) - radius)));
    return image;
}

PixelImage RingImage(int diameter, float thickness, Color fill) {
    PixelImage image(diameter, diameter);
    const float radius = diameter / 2.0f;
    for (int y = 0; y < diameter; ++y) {
        for (int x = 0; x < diameter; ++x) {
            const float distance = std::hypot(x + 0.5f - radius, y + 0.5f - radius);
            // The band runs inwards from the rim: diameter 20 and thickness 3 cover distances 7 to
            // 10, with both edges softened.
            const float coverage =
                std::min(Coverage(distance - radius), 1.0f - Coverage(distance - (radius - thickness)));
            image.Set(x, y, Scaled(fill, coverage));
        }
    }
    return image;
}

std::shared_ptr<Texture> MakeTexture(PixelImage image) {
    return std::make_shared<Texture>(std::move(image));
}

}  // namespace Platform
