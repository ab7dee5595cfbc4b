// Pictures the renderer can draw: a texture (pixels in memory, or a render target's surface)
// and a sprite (a region of a texture with a pivot and a pixels-per-unit scale).
#pragma once
#include "platform/Geometry.h"
#include "platform/PixelImage.h"

#include <atomic>
#include <cstdint>
#include <memory>

namespace Platform {

class Texture {
public:
    // Pixels in memory; the renderer uploads them on first use and after each SetPixels.
    explicit Texture(PixelImage pixels) : pixels_(std::move(pixels)), stamp_(NextStamp()) {}
    // A render target's surface, filled by a camera drawing into it.
    Texture(int width, int height, bool isRenderTarget)
        : pixels_(), width_(width), height_(height), isRenderTarget_(isRenderTarget), stamp_(NextStamp()) {}

    int Width() const { return isRenderTarget_ ? width_ : pixels_.width; }
    int Height() const { return isRenderTarget_ ? height_ : pixels_.height; }
    bool IsRenderTarget() const { return isRenderTarget_; }
    const PixelImage& Pixels() const { return pixels_; }
    void SetPixels(PixelImage pixels) {
        pixels_ = std::move(pixels);
        ++version_;
        stamp_ = NextStamp();
    }
    std::uint64_t Version() const { return version_; }
    // Unique over every texture and every version of its pixels in the process: the renderer
    // tells an unchanged frame by it (an address alone may be reused by a new texture).
    std::uint64_t Stamp() const { return stamp_; }
    // Smooth (linear) or crisp (nearest) scaling.
    bool isSmooth = true;

private:
    PixelImage pixels_;
    int width_ = 0, height_ = 0;
    bool isRenderTarget_ = false;
    std::uint64_t version_ = 0;
    std::uint64_t stamp_ = 0;

    static std::uint64_t NextStamp() {
        static std::atomic<std::uint64_t> next{0};
        return ++next;
    }
};

// An off-screen picture a camera draws into; its pixels are read back with Renderer::ReadPixels.
inline std::shared_ptr<Texture> MakeRenderTarget(int width, int height) {
    return std::make_shared<Texture>(width, height, true);
}

// The edges of a sprite that keep their size when a sliced image stretches it (corners of a
// rounded button), in texture pixels.
struct SpriteBorder {
    float left = 0, bottom = 0, right = 0, top = 0;
    bool IsEmpty() const { return left <= 0 && bottom <= 0 && right <= 0 && top <= 0; }
};

struct Sprite {
    std::shared_ptr<Texture> texture;
    Rect region;                // texture pixels (y down); empty means the whole texture
    Vector2 pivot{0.5f, 0.5f};  // 0..1 from the region's bottom-left corner
    float pixelsPerUnit = 100;  // texture pixels per world unit; on a canvas, 100 is one pixel per canvas unit
    SpriteBorder border;        // for sliced images

    static Sprite Whole(std::shared_ptr<Texture> texture, float pixelsPerUnit = 100, Vector2 pivot = {0.5f, 0.5f});
    // The whole texture with the same border on every side, for a sliced image.
    static Sprite Sliced(std::shared_ptr<Texture> texture, float borderPixels);
    Rect PixelRegion() const;
    // The size in world units at scale 1.
    Vector2 WorldSize() const;
};

inline Sprite Sprite::Whole(std::shared_ptr<Texture> texture, float pixelsPerUnit, Vector2 pivot) {
    Sprite sprite;
    sprite.texture = std::move(texture);
    sprite.pivot = pivot;
    sprite.pixelsPerUnit = pixelsPerUnit;
    return sprite;
}

inline Sprite Sprite::Sliced(std::shared_ptr<Texture> texture, float borderPixels) {
    Sprite sprite = Whole(std::move(texture));
    sprite.border = {borderPixels, borderPixels, borderPixels, borderPixels};
    return sprite;
}

inline Rect Sprite::PixelRegion() const {
    if (region.width > 0 && region.height > 0) return region;
    if (!texture) return {};
    return {0, 0, static_cast<float>(texture->Width()), static_cast<float>(texture->Height())};
}

inline Vector2 Sprite::WorldSize() const {
    const Rect pixels = PixelRegion();
    return {pixels.width / pixelsPerUnit, pixels.height / pixelsPerUnit};
}

}  // namespace Platform
