// The letter is drawn with the shipped bold font into the tile, then the whole picture is
// turned with bilinear sampling into a canvas with room for the corners.
#include "game/TiltedTiles.h"

#include "engine/ContentFiles.h"

#include "engine/Utf.h"

#include "platform/GameObject.h"
#include "platform/Log.h"
#include "platform/Shapes.h"
#include "platform/SpriteRenderer.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <cmath>
#include <map>
#include <numbers>
#include <tuple>

namespace LettrixGame {
namespace {

using Platform::Color;
using Platform::PixelImage;

constexpr int glyphPixels = 76;  // the letter's size in a 128-pixel tile

// Opened for each new picture and closed again: the app may end SDL_ttf (and every font with
// it) between two runs in one process, as the tests do.
struct LetterFont {
    LetterFont() {
        if (TTF_WasInit() == 0) return;
        font = TTF_OpenFont(ContentPath("fonts/PTSans-Bold.ttf").string().c_str(), glyphPixels);
        if (font == nullptr) Platform::Log::Error(std::string("the tiles' font cannot be opened: ") + TTF_GetError());
    }
    LetterFont(const LetterFont&) = delete;
    LetterFont& operator=(const LetterFont&) = delete;
    ~LetterFont() {
        if (font != nullptr) TTF_CloseFont(font);
    }
    TTF_Font* font = nullptr;
};

Color Blend(Color below, Color above) {
    const float a = above.a / 255.0f, b = below.a / 255.0f;
    const float out = a + b * (1 - a);
    if (out <= 0) return {0, 0, 0, 0};
    const auto mix = [&](std::uint8_t x, std::uint8_t y) {
        return static_cast<std::uint8_t>(std::lround((x * a + y * b * (1 - a)) / out));
    };
    return {mix(above.r, below.r), mix(above.g, below.g), mix(above.b, below.b),
            static_cast<std::uint8_t>(std::lround(out * 255))};
}

void DrawLetter(PixelImage& tile, char16_t letter, Color ink) {
    const LetterFont opened;
    if (opened.font == nullptr) return;
    const std::string text = Utf16ToUtf8(std::u16string(1, letter));
    SDL_Surface* rendered = TTF_RenderUTF8_Blended(opened.font, text.c_str(), SDL_Color{ink.r, ink.g, ink.b, 255});
    if (rendered == nullptr) return;
    SDL_Surface* glyph = SDL_ConvertSurfaceFormat(rendered, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(rendered);
    if (glyph == nullptr) return;
    // Centred on the tile's face, which sits 2 pixels above the picture's middle (the shadow).
    const int left = (tile.width - glyph->w) / 2, top = (tile.height - glyph->h) / 2 - 4;
    const auto* pixels = static_cast<const std::uint8_t*>(glyph->pixels);
    for (int y = 0; y < glyph->h; ++y) {
        for (int x = 0; x < glyph->w; ++x) {
            const std::uint8_t* p = pixels + y * glyph->pitch + x * 4;
            if (p[3] == 0 || !(left + x >= 0 && left + x < tile.width && top + y >= 0 && top + y < tile.height))
                continue;
            tile.Set(left + x, top + y, Blend(tile.At(left + x, top + y), {p[0], p[1], p[2], p[3]}));
        }
    }
    SDL_FreeSurface(glyph);
}

// Turns `source` by `degrees` counter-clockwise about its centre into a canvas of `size`.
PixelImage Rotated(const PixelImage& source, float degrees, int size) {
    PixelImage out(size, size);
    const float radians = degrees * std::numbers::pi_v<float> / 180.0f;
    const float c = std::cos(radians), s = std::sin(radians);
    const float cx = source.width / 2.0f, cy = source.height / 2.0f, ox = size / 2.0f;
    const auto sample = [&](int x, int y) -> Color {
        if (x < 0 || y < 0 || x >= source.width || y >= source.height) return {0, 0, 0, 0};
        return source.At(x, y);
    };
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            // Pixel rows run downwards, so a counter-clockwise turn on screen is clockwise here.
            const float dx = x + 0.5f - ox, dy = y + 0.5f - ox;
            const float sx = c * dx - s * dy + cx - 0.5f, sy = s * dx + c * dy + cy - 0.5f;
            const int x0 = static_cast<int>(std::floor(sx)), y0 = static_cast<int>(std::floor(sy));
            const float fx = sx - x0, fy = sy - y0;
            const Color p[4] = {sample(x0, y0), sample(x0 + 1, y0), sample(x0, y0 + 1), sample(x0 + 1, y0 + 1)};
            const float w[4] = {(1 - fx) * (1 - fy), fx * (1 - fy), (1 - fx) * fy, fx * fy};
            float a = 0, r = 0, g = 0, b = 0;
            for (int k = 0; k < 4; ++k) {
                const float wa = w[k] * p[k].a;
                a += wa;
                r += wa * p[k].r;
                g += wa * p[k].g;
                b += wa * p[k].b;
            }
            if (a <= 0.5f) continue;
            out.Set(x, y,
                    {static_cast<std::uint8_t>(std::lround(r / a)), static_cast<std::uint8_t>(std::lround(g / a)),
                     static_cast<std::uint8_t>(std::lround(b / a)), static_cast<std::uint8_t>(std::lround(a))});
        }
    }
    return out;
}

}  // namespace

const Platform::Sprite& TiltedTile(Art::TileLayer layer, char16_t letter, float degrees) {
    static std::map<std::tuple<int, char16_t, int>, Platform::Sprite> made;
    const int halfDegrees = static_cast<int>(std::lround(degrees * 2));
    auto [at, isNew] = made.try_emplace({static_cast<int>(layer), letter, halfDegrees});
    if (!isNew) return at->second;
    const bool isEmpty = letter == u' ';
    const Platform::Sprite& base = isEmpty ? Art::EmptyPlacedTile() : Art::Tile(layer);
    PixelImage tile = base.texture->Pixels();
    if (!isEmpty) DrawLetter(tile, letter, layer == Art::TileLayer::Placed ? Art::white : Art::ink);
    // Room for the corners of a tile turned by a few degrees.
    const int size = tile.width + 12;
    at->second =
        Platform::Sprite::Whole(Platform::MakeTexture(Rotated(tile, halfDegrees / 2.0f, size)), Art::tilePixelsPerUnit);
    return at->second;
}

void TiltedLetter::OnEnable() {
    const Platform::GameObject* holder = Owner().Parent();
    const float degrees = holder != nullptr ? holder->transform.localRotationDegrees : 0;
    Owner().transform.localRotationDegrees = -degrees;
    if (degrees == shownDegrees_) return;
    shownDegrees_ = degrees;
    if (auto* picture = Owner().GetComponent<Platform::SpriteRenderer>())
        picture->sprite = TiltedTile(layer, letter, degrees);
}

}  // namespace LettrixGame
