// Bilinear resizing samples at pixel centres, so a resize to the same size is exact.
#include "platform/PixelImage.h"

#include <algorithm>
#include <cassert>
#include <cmath>

namespace Platform {

PixelImage::PixelImage(int w, int h, Color fill) : width(std::max(w, 0)), height(std::max(h, 0)) {
    // A negative side was clamped to 0 above, giving an empty buffer. The sides are widened before
    // multiplying so that the product is not computed in int.
    rgba.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4);
    for (std::size_t i = 0; i < rgba.size(); i += 4) {
        rgba[i] = fill.r;
        rgba[i + 1] = fill.g;
        rgba[i + 2] = fill.b;
        rgba[i + 3] = fill.a;
    }
}

Color PixelImage::At(int x, int y) const {
    assert(x >= 0 && y >= 0 && x < width && y < height && "pixel outside the image");
    // Four bytes per pixel, rows packed: in an image 10 wide, pixel (3, 2) starts at byte (2 * 10
    // + 3) * 4 = 92.
    const std::uint8_t* p = &rgba[(static_cast<std::size_t>(y) * width + x) * 4];
    return {p[0], p[1], p[2], p[3]};
}

void PixelImage::Set(int x, int y, Color color) {
    assert(x >= 0 && y >= 0 && x < width && y < height && "pixel outside the image");
    std::uint8_t* p = &rgba[(static_cast<std::size_t>(y) * width + x) * 4];
    p[0] = color.r;
    p[1] = color.g;
    p[2] = color.b;
    p[3] = color.a;
}

// Each result pixel is mapped back to a fractional place in the source and blended from the four
// pixels around it.
PixelImage ResizeBilinear(const PixelImage& source, int newWidth, int newHeight) {
    if (source.IsEmpty() || newWidth <= 0 || newHeight <= 0) return {};
    PixelImage result(newWidth, newHeight);
    const float scaleX = static_cast<float>(source.width) / static_cast<float>(newWidth);
    const float scaleY = static_cast<float>(source.height) / static_cast<float>(newHeight);
    for (int y = 0; y < newHeight; ++y) {
        // Shrinking 4 rows to 2 gives scaleY 2, so row 0 samples at 0.5 * 2 - 0.5 = 0.5, halfway
        // between rows 0 and 1. Enlarging 2 to 4 gives -0.25 for row 0, which the clamp pulls back
        // to the edge.
        const float sy =
            std::clamp((static_cast<float>(y) + 0.5f) * scaleY - 0.5f, 0.0f, static_cast<float>(source.height - 1));
        // sy is not negative after the clamp, so the cast rounds down. On the last row y1 equals
        // y0, which keeps the reads below inside the buffer.
        const int y0 = static_cast<int>(sy);
        const int y1 = std::min(y0 + 1, source.height - 1);
        const float fy = sy - static_cast<float>(y0);
        for (int x = 0; x < newWidth; ++x) {
            const float sx =
                std::clamp((static_cast<float>(x) + 0.5f) * scaleX - 0.5f, 0.0f, static_cast<float>(source.width - 1));
            const int x0 = static_cast<int>(sx);
            const int x1 = std::min(x0 + 1, source.width - 1);
            const float fx = sx - static_cast<float>(x0);
            const std::uint8_t* p00 = &source.rgba[(static_cast<std::size_t>(y0) * source.width + x0) * 4];
            const std::uint8_t* p10 = &source.rgba[(static_cast<std::size_t>(y0) * source.width + x1) * 4];
            const std::uint8_t* p01 = &source.rgba[(static_cast<std::size_t>(y1) * source.width + x0) * 4];
            const std::uint8_t* p11 = &source.rgba[(static_cast<std::size_t>(y1) * source.width + x1) * 4];
            std::uint8_t* out = &result.rgba[(static_cast<std::size_t>(y) * newWidth + x) * 4];
            for (int channel = 0; channel < 4; ++channel) {
                // The byte differences are computed as int, so a darker right neighbour gives a
                // negative step, not a wrapped one.
                const float top = p00[channel] + (p10[channel] - p00[channel]) * fx;
                const float bottom = p01[channel] + (p11[channel] - p01[channel]) * fx;
                out[channel] =
                    static_cast<std::uint8_t>(std::lround(std::clamp(top + (bottom - top) * fy, 0.0f, 255.0f)));
            }
        }
    }
    return result;
}

}  // namespace Platform
