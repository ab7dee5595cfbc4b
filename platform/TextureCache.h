// The SDL textures behind the renderer's pictures: uploads of in-memory textures (again after
// SetPixels), render targets, and copies made at a drawn size and tint or as translucent shades.
#pragma once
#include "platform/Geometry.h"
#include "platform/PixelImage.h"
#include "platform/Texture.h"

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>

struct SDL_Renderer;
struct SDL_Texture;
struct SDL_Rect;

namespace Platform {

class TextureCache {
public:
    explicit TextureCache(SDL_Renderer* renderer) : renderer_(renderer) {}
    TextureCache(const TextureCache&) = delete;
    TextureCache& operator=(const TextureCache&) = delete;
    ~TextureCache();

    // The SDL texture of a picture, made or refreshed as needed; null for an empty one.
    SDL_Texture* For(const std::shared_ptr<Texture>& texture);
    // The SDL texture already made for it, if any (a render target's, to read back).
    SDL_Texture* Find(const Texture& texture) const;
    // A copy of `source` of `texture` at width x height, tinted; null until the same copy has
    // been asked for on two frames (a size or tint that changes every frame is not worth one).
    SDL_Texture* PreparedCopy(SDL_Texture* texture, const Texture& pixels, const SDL_Rect& source, int width,
                              int height, Color tint, std::uint64_t frame);
    // A translucent rectangle of one colour, on the same terms.
    SDL_Texture* SolidCopy(int width, int height, Color color, std::uint64_t frame);
    // One white pixel, for solid rectangles that rotate.
    SDL_Texture* White();
    // Uploads RGBA pixels into `existing` (same size) or a new texture.
    SDL_Texture* Upload(const PixelImage& pixels, SDL_Texture* existing);
    // Drops copies unused for a while and the textures of pictures that are gone.
    void ForgetUnused(std::uint64_t frame);

private:
    struct TextureEntry {
        std::weak_ptr<Texture> owner;
        SDL_Texture* texture = nullptr;
        std::uint64_t version = 0;
    };
    struct CopyEntry {
        SDL_Texture* texture = nullptr;
        std::uint64_t version = 0;
        std::uint64_t firstUsedFrame = 0, lastUsedFrame = 0;
    };

    SDL_Renderer* renderer_;
    SDL_Texture* white_ = nullptr;
    std::unordered_map<const Texture*, TextureEntry> textures_;
    std::unordered_map<std::string, CopyEntry> copies_;
};

}  // namespace Platform
