// A picture in memory: RGBA bytes, row by row from the top, and bilinear resizing.
#pragma once
#include "platform/Geometry.h"

#include <cstdint>
#include <vector>

namespace Platform {

struct PixelImage {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgba;  // width * height * 4 bytes, no padding between rows

    PixelImage() = default;
    PixelImage(int w, int h, Color fill = {0, 0, 0, 0});
    bool IsEmpty() const { return width <= 0 || height <= 0; }
    Color At(int x, int y) const;
    void Set(int x, int y, Color color);
    bool operator==(const PixelImage&) const = default;
};

// Bilinear resampling to the new size (pixel centres aligned); an empty image stays empty.
PixelImage ResizeBilinear(const PixelImage& source, int newWidth, int newHeight);

}  // namespace Platform
