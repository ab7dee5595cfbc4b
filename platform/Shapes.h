// Pictures drawn by code: rounded rectangles, discs and rings, anti-aliased, for tiles, buttons
// and badges that need no picture file.
#pragma once
#include "platform/PixelImage.h"
#include "platform/Texture.h"

#include <memory>

namespace Platform {

// White shapes are tinted by the sprite's or image's colour; a coloured shape keeps its colour.
PixelImage RoundedRectImage(int width, int height, float radius, Color fill = {}, float borderWidth = 0,
                            Color border = {0, 0, 0, 255});
PixelImage DiscImage(int diameter, Color fill = {});
PixelImage RingImage(int diameter, float thickness, Color fill = {});

std::shared_ptr<Texture> MakeTexture(PixelImage image);

}  // namespace Platform
