// The renderer's SDL textures: one per picture in memory or render target, and the copies of
// pictures made at a drawn size and tint, dropped when unused for a while.
#include "platform/TextureCache.h"

#include "platform/Log.h"

#include <SDL.h>

#include <algorithm>
#include <string>

namespace Platform {
namespace {

constexpr std::uint64_t keepFrames = 90;  // a copy not drawn for three seconds is dropped

// The software renderer's surface format: textures in it blit without a conversion per pixel.
constexpr std::uint32_t nativeFormat = SDL_PIXELFORMAT_ARGB8888;

}  // namespace

SDL_Texture* TextureCache::White() {
    if (white_ == nullptr) white_ = Upload(PixelImage(1, 1, Color{255, 255, 255, 255}), nullptr);
    return white_;
}

TextureCache::~TextureCache() {
    if (white_ != nullptr) SDL_DestroyTexture(white_);
    for (auto& [key, entry] : textures_) SDL_DestroyTexture(entry.texture);
    for (auto& [key, entry] : copies_)
        if (entry.texture != nullptr) SDL_DestroyTexture(entry.texture);
}

SDL_Texture* TextureCache::Find(const Texture& texture) const {
    const auto found = textures_.find(&texture);
    return found != textures_.end() ? found->second.texture : nullptr;
}

SDL_Texture* TextureCache::For(const std::shared_ptr<Texture>& texture) {
    if (!texture || texture->Width() <= 0 || texture->Height() <= 0) return nullptr;
    auto found = textures_.find(texture.get());
    // A texture freed and a new one made at the same address: the weak owner tells them apart.
    if (found != textures_.end() && found->second.owner.lock() != texture) {
        SDL_DestroyTexture(found->second.texture);
        textures_.erase(found);
        found = textures_.end();
    }
    if (found != textures_.end()) {
        TextureEntry& entry = found->second;
        if (!texture->IsRenderTarget() && entry.version != texture->Version()) {
            int width = 0, height = 0;
            SDL_QueryTexture(entry.texture, nullptr, nullptr, &width, &height);
            if (width != texture->Width() || height != texture->Height()) {
                SDL_DestroyTexture(entry.texture);
                entry.texture = Upload(texture->Pixels(), nullptr);
                if (entry.texture != nullptr)
                    SDL_SetTextureScaleMode(entry.texture,
                                            texture->isSmooth ? SDL_ScaleModeLinear : SDL_ScaleModeNearest);
            } else {
                Upload(texture->Pixels(), entry.texture);
            }
            entry.version = texture->Version();
        }
        return entry.texture;
    }
    TextureEntry entry;
    entry.owner = texture;
    entry.version = texture->Version();
    entry.texture = texture->IsRenderTarget() ? SDL_CreateTexture(renderer_, nativeFormat, SDL_TEXTUREACCESS_TARGET,
                                                                  texture->Width(), texture->Height())
                                              : Upload(texture->Pixels(), nullptr);
    if (entry.texture == nullptr) {
        Log::Error(std::string("cannot create a texture: ") + SDL_GetError());
        return nullptr;
    }
    SDL_SetTextureBlendMode(entry.texture, SDL_BLENDMODE_BLEND);
    SDL_SetTextureScaleMode(entry.texture, texture->isSmooth ? SDL_ScaleModeLinear : SDL_ScaleModeNearest);
    return textures_.emplace(texture.get(), entry).first->second.texture;
}

SDL_Texture* TextureCache::Upload(const PixelImage& pixels, SDL_Texture* existing) {
    SDL_Texture* texture = existing != nullptr ? existing
                                               : SDL_CreateTexture(renderer_, nativeFormat, SDL_TEXTUREACCESS_STATIC,
                                                                   pixels.width, pixels.height);
    if (texture == nullptr) return nullptr;
    std::vector<std::uint8_t> converted(pixels.rgba.size());
    SDL_ConvertPixels(pixels.width, pixels.height, SDL_PIXELFORMAT_RGBA32, pixels.rgba.data(), pixels.width * 4,
                      nativeFormat, converted.data(), pixels.width * 4);
    SDL_UpdateTexture(texture, nullptr, converted.data(), pixels.width * 4);
    SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
    return texture;
}

SDL_Texture* TextureCache::PreparedCopy(SDL_Texture* texture, const Texture& pixels, const SDL_Rect& source, int width,
                                        int height, Color tint, std::uint64_t frame) {
    // SDL's software renderer stretches a blended picture through a temporary surface on every
    // draw, and tints it through a slow per-pixel path; a copy made once at the drawn size and
    // tint blits on the fast path. A size or tint seen in one frame only (a picture being
    // animated) is not worth a copy.
    std::string key = std::to_string(reinterpret_cast<std::uintptr_t>(texture)) + ':' + std::to_string(source.x) + ',' +
                      std::to_string(source.y) + ',' + std::to_string(source.w) + ',' + std::to_string(source.h) + '>' +
                      std::to_string(width) + 'x' + std::to_string(height) + '*' + std::to_string(tint.r) + ',' +
                      std::to_string(tint.g) + ',' + std::to_string(tint.b);
    CopyEntry& entry = copies_[key];
    if (entry.firstUsedFrame == 0) entry.firstUsedFrame = frame;
    entry.lastUsedFrame = frame;
    if (entry.texture != nullptr && entry.version == pixels.Version()) return entry.texture;
    if (entry.texture == nullptr && frame - entry.firstUsedFrame < 2) return nullptr;
    const PixelImage& whole = pixels.Pixels();
    if (source.x < 0 || source.y < 0 || source.x + source.w > whole.width || source.y + source.h > whole.height)
        return nullptr;
    PixelImage region(source.w, source.h);
    for (int y = 0; y < source.h; ++y) {
        const auto* from = &whole.rgba[(static_cast<std::size_t>(source.y + y) * whole.width + source.x) * 4];
        std::copy(from, from + static_cast<std::size_t>(source.w) * 4,
                  &region.rgba[static_cast<std::size_t>(y) * source.w * 4]);
    }
    PixelImage resized =
        width == source.w && height == source.h ? std::move(region) : ResizeBilinear(region, width, height);
    for (std::size_t i = 0; i < resized.rgba.size(); i += 4) {
        resized.rgba[i] = static_cast<std::uint8_t>(resized.rgba[i] * tint.r / 255);
        resized.rgba[i + 1] = static_cast<std::uint8_t>(resized.rgba[i + 1] * tint.g / 255);
        resized.rgba[i + 2] = static_cast<std::uint8_t>(resized.rgba[i + 2] * tint.b / 255);
    }
    if (entry.texture != nullptr && entry.version != pixels.Version()) {
        SDL_DestroyTexture(entry.texture);
        entry.texture = nullptr;
    }
    entry.texture = Upload(resized, nullptr);
    entry.version = pixels.Version();
    return entry.texture;
}

SDL_Texture* TextureCache::SolidCopy(int width, int height, Color color, std::uint64_t frame) {
    if (width <= 0 || height <= 0) return nullptr;
    std::string key = "solid:" + std::to_string(width) + 'x' + std::to_string(height) + '*' + std::to_string(color.r) +
                      ',' + std::to_string(color.g) + ',' + std::to_string(color.b) + ',' + std::to_string(color.a);
    CopyEntry& entry = copies_[key];
    if (entry.firstUsedFrame == 0) entry.firstUsedFrame = frame;
    entry.lastUsedFrame = frame;
    if (entry.texture != nullptr) return entry.texture;
    if (frame - entry.firstUsedFrame < 2) return nullptr;  // a size that changes every frame (an animation)
    // Opaque pixels without an alpha channel, faded by the texture's alpha: SDL blends those with
    // one alpha for the whole picture, its quickest blending blit.
    entry.texture = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_STATIC, width, height);
    if (entry.texture == nullptr) return nullptr;
    const std::vector<std::uint32_t> pixels(static_cast<std::size_t>(width) * static_cast<std::size_t>(height),
                                            (std::uint32_t{color.r} << 16) | (std::uint32_t{color.g} << 8) | color.b);
    SDL_UpdateTexture(entry.texture, nullptr, pixels.data(), width * 4);
    SDL_SetTextureBlendMode(entry.texture, SDL_BLENDMODE_BLEND);
    SDL_SetTextureAlphaMod(entry.texture, color.a);
    return entry.texture;
}

void TextureCache::ForgetUnused(std::uint64_t frame) {
    for (auto it = copies_.begin(); it != copies_.end();) {
        if (frame - it->second.lastUsedFrame > keepFrames) {
            if (it->second.texture != nullptr) SDL_DestroyTexture(it->second.texture);
            it = copies_.erase(it);
        } else {
            ++it;
        }
    }
    for (auto it = textures_.begin(); it != textures_.end();) {
        if (it->second.owner.expired()) {
            // Copies are named by the SDL texture's address, which may now be reused.
            for (auto& [key, copy] : copies_)
                if (copy.texture != nullptr) SDL_DestroyTexture(copy.texture);
            copies_.clear();
            SDL_DestroyTexture(it->second.texture);
            it = textures_.erase(it);
        } else {
            ++it;
        }
    }
}

}  // namespace Platform
