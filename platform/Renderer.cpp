// Axis-aligned pictures take SDL's plain copy path (the software renderer's fast blit); only
// rotated ones pay for SDL_RenderCopyEx. Text is rasterised once per distinct string and size
// and kept while it is drawn.
#include "platform/Renderer.h"

#include "platform/Camera.h"
#include "platform/Log.h"
#include "platform/Shapes.h"
#include "platform/TextLabel.h"
#include "platform/World.h"

#include "engine/Utf.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>
#include <type_traits>
#include <utility>

namespace Platform {
namespace {

constexpr std::uint64_t keepFrames = 90;  // a label not drawn for three seconds loses its texture

// A quarter turn holds its scale in b and c, so it counts as rotated here although its edges are
// still parallel to the axes.
bool IsAxisAligned(const Affine& m) {
    return std::fabs(m.b) < 1e-4f && std::fabs(m.c) < 1e-4f;
}

// Two opposite corners are enough only while the transform is axis-aligned, so callers check that
// first. The view's y runs against local y, so the corners may come out swapped: y values of 100
// and 60 become y 60 and height 40.
Rect ViewBounds(const Affine& m, const Rect& local) {
    const Vector2 p = m.Apply({local.x, local.y});
    const Vector2 q = m.Apply({local.x + local.width, local.y + local.height});
    return {std::min(p.x, q.x), std::min(p.y, q.y), std::fabs(q.x - p.x), std::fabs(q.y - p.y)};
}

SDL_FRect ToSdl(const Rect& r) {
    return {r.x, r.y, r.width, r.height};
}

// FNV-1a over everything that decides the pixels of a frame.
class FrameSignature {
public:
    void Bytes(const void* data, std::size_t size) {
        const auto* bytes = static_cast<const unsigned char*>(data);
        for (std::size_t i = 0; i < size; ++i) value_ = (value_ ^ bytes[i]) * 0x100000001B3ull;
    }
    // Plain values without padding only: padding bytes would make equal frames differ.
    template <typename T>
    void Add(const T& plain) {
        // This proves only that the bytes can be read as a plain value. It does not detect
        // padding, so a struct with gaps between its members needs its own overload that lists
        // them, as the ones below do.
        static_assert(std::is_trivially_copyable_v<T>);
        Bytes(&plain, sizeof plain);
    }
    void Add(const Rect& r) { Add(std::array{r.x, r.y, r.width, r.height}); }
    void Add(const Color& c) { Add(std::array{c.r, c.g, c.b, c.a}); }
    void Add(const Affine& m) { Add(std::array{m.a, m.b, m.c, m.d, m.tx, m.ty}); }

    // A drawn property added to DrawItem has to be hashed here too, or a change in it alone would
    // let Draw skip the frame.
    void Add(const DrawItem& item) {
        if (item.kind == DrawKind::HitOnly) return;  // not drawn
        Add(static_cast<int>(item.kind));
        Add(item.toView);
        Add(item.local);
        Add(item.color);
        Add(std::array{item.preservesAspect, item.isSliced, item.flipX, item.hasClip});
        if (item.hasClip) Add(item.clip);
        if (item.sprite != nullptr) {
            const Texture* texture = item.sprite->texture.get();
            // An address alone cannot show that a texture's pixels changed or that a new texture
            // took over a freed address, so the stamp is hashed beside it.
            Add(reinterpret_cast<std::uintptr_t>(texture));
            if (texture != nullptr) {
                Add(texture->Stamp());
                Add(texture->isSmooth);
            }
            Add(item.sprite->region);
            const SpriteBorder& border = item.sprite->border;
            Add(std::array{border.left, border.bottom, border.right, border.top});
        }
        if (item.kind == DrawKind::Text) {
            // The cast is unchecked: an item of kind Text must have a TextLabel as its source.
            // DrawText relies on the same rule.
            const auto& label = static_cast<const TextLabel&>(*item.source);
            // The length goes in before the characters, so the end of one text cannot be mistaken
            // for the start of the fields that follow.
            Add(label.text.size());
            Bytes(label.text.data(), label.text.size() * sizeof(char16_t));
            Add(std::array{label.fontSize, label.minFontSize});
            Add(std::array{static_cast<int>(label.style), static_cast<int>(label.horizontalAlign),
                           static_cast<int>(label.verticalAlign)});
            Add(std::array{label.wraps, label.shrinksToFit});
        }
    }
    void Add(const std::vector<DrawItem>& items) {
        // The count marks where a list ends. Without it, two views holding 2 and 1 items would
        // hash the same as views holding the same items split 1 and 2.
        Add(items.size());
        for (const DrawItem& item : items) Add(item);
    }

    std::uint64_t Value() const { return value_; }

private:
    std::uint64_t value_ = 0xCBF29CE484222325ull;
};

}  // namespace

Renderer::Renderer(SDL_Renderer* renderer, std::filesystem::path fontDir)
    : renderer_(renderer), fonts_(std::move(fontDir)), textures_(renderer) {}

Renderer::~Renderer() {
    // The cached label textures are raw SDL handles owned by texts_. The SDL renderer must still
    // exist here, because destroying it frees its textures and would leave these handles dangling.
    for (auto& [key, entry] : texts_) SDL_DestroyTexture(entry.texture);
}

Vector2 Renderer::OutputSize() const {
    int width = 0, height = 0;
    SDL_GetRendererOutputSize(renderer_, &width, &height);
    return {static_cast<float>(width), static_cast<float>(height)};
}

// Gathers the items in the order Draw paints them on the screen: the views of cameras without a
// target first, then the canvases above them. Items seen by cameras that draw into a texture are
// not part of the result.
std::vector<DrawItem> Renderer::CollectScreen(const World& world) const {
    const Vector2 size = OutputSize();
    std::vector<DrawItem> items;
    for (const Camera* camera : FindCameras(world)) {
        if (camera->target) continue;
        std::vector<DrawItem> seen = CollectWorld(world, *camera, size);
        items.insert(items.end(), seen.begin(), seen.end());
    }
    std::vector<DrawItem> controls = CollectCanvases(world, size);
    items.insert(items.end(), controls.begin(), controls.end());
    return items;
}

// Works in two phases: collect and hash the whole frame, then paint it. It returns false with the
// screen and the targets untouched when the hash equals that of the last painted frame. A forced
// call skips the comparison but still stores the hash, so the next unforced call compares against
// it.
bool Renderer::Draw(const World& world, bool isForced) {
    const std::vector<Camera*> cameras = FindCameras(world);
    const Vector2 size = OutputSize();
    FrameSignature signature;
    signature.Add(size);
    // Everything is collected first: the signature says whether it needs drawing at all.
    std::vector<std::pair<const Camera*, std::vector<DrawItem>>> targets, screens;
    for (const Camera* camera : cameras) {
        if (!camera->target) continue;
        // A target camera's view is laid out for the size of its own texture, not for the window.
        const Vector2 targetSize{static_cast<float>(camera->target->Width()),
                                 static_cast<float>(camera->target->Height())};
        targets.emplace_back(camera, CollectWorld(world, *camera, targetSize));
        signature.Add(reinterpret_cast<std::uintptr_t>(camera->target.get()));
        signature.Add(camera->target->Stamp());
        signature.Add(camera->clearsBackground);
        signature.Add(camera->backgroundColor);
        signature.Add(targets.back().second);
    }
    // The first screen camera that clears decides the background for the whole screen, and with
    // none the paper colour stays. Later cameras draw over the earlier ones without clearing
    // again.
    Color background = paperColor;
    for (const Camera* camera : cameras) {
        if (camera->target || !camera->clearsBackground) continue;
        background = camera->backgroundColor;
        break;
    }
    signature.Add(background);
    for (const Camera* camera : cameras) {
        if (camera->target) continue;
        screens.emplace_back(camera, CollectWorld(world, *camera, size));
        signature.Add(screens.back().second);
    }
    const std::vector<DrawItem> controls = CollectCanvases(world, size);
    signature.Add(controls);
    const GameObject* focused = world.Focus().Focused();
    // With nothing focused the rectangle is empty, which also suppresses the mark below. Hashing
    // it makes a move of the focus repaint the screen even when no item changed.
    const Rect focusRect = focused != nullptr ? ScreenRectOf(world, *focused, size) : Rect{};
    signature.Add(focusRect);
    if (!isForced && lastFrame_ == signature.Value()) return false;
    lastFrame_ = signature.Value();

    // Only painted frames are counted, so cached textures do not age while the picture stands
    // still and Draw returns false.
    ++frame_;
    // Targets are filled before the screen is painted, so a sprite that shows a target's texture
    // gets this frame's content.
    for (const auto& [camera, items] : targets) DrawIntoTarget(*camera, items);
    SDL_SetRenderTarget(renderer_, nullptr);
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
    SDL_SetRenderDrawColor(renderer_, background.r, background.g, background.b, 255);
    SDL_RenderClear(renderer_);
    for (const auto& [camera, items] : screens) DrawView(items);
    DrawView(controls);
    if (focusRect.width > 0 && focusRect.height > 0) DrawFocusMark(focusRect, size);
    // The sweep runs on each 30th painted frame and drops labels unused for more than 90, so a
    // label goes 91 to 120 painted frames after its last use. One last used in frame 29 goes at
    // 120, one last used in frame 30 at 150.
    if (frame_ % 30 == 0) ForgetUnused();
    return true;
}

// Two rings a small gap outside the control, ink outside and white inside, so the mark reads on
// the paper background, on a teal button and on a window's dimmed shade alike. Its sizes follow
// the window's height.
void Renderer::DrawFocusMark(const Rect& control, Vector2 screen) {
    // At a height of 960 the unit is 1: gap 4, ink 3, white 2. At 240 the lower limit of 0.5
    // applies and gives gap 2, ink 2, white 1, so neither ring vanishes in a small window.
    const float unit = std::max(screen.y / 960.0f, 0.5f);
    const float gap = std::round(4 * unit), ink = std::max(std::round(3 * unit), 2.0f),
                white = std::max(std::round(2 * unit), 1.0f);
    // The white ring lies inside the gap, so only gap and ink push the mark outwards. With unit 1
    // a control of 100 by 40 gets a mark of 114 by 54.
    const float outset = gap + ink;
    const int width = static_cast<int>(std::ceil(control.width + 2 * outset));
    const int height = static_cast<int>(std::ceil(control.height + 2 * outset));
    // The picture depends on the size in pixels, not on the position, so moving the focus between
    // controls of equal size reuses the texture.
    if (!focusMark_ || focusMark_->Width() != width || focusMark_->Height() != height) {
        const float radius = std::min(control.width, control.height) * 0.3f + outset;
        // The lower image holds one white ring as wide as both rings together. Laying the narrower
        // ink ring over its outer part leaves white showing only on the inside.
        PixelImage image =
            RoundedRectImage(width, height, radius, Color{0, 0, 0, 0}, ink + white, Color::Hex(0xFFFFFF, 230));
        const PixelImage outer = RoundedRectImage(width, height, radius, Color{0, 0, 0, 0}, ink, Color::Hex(0x2B2D42));
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) {
                const Color top = outer.At(x, y), below = image.At(x, y);
                // Ordinary "over" blending with colours not premultiplied by alpha. An ink alpha
                // of 128 over a white alpha of 230 keeps 127 / 255 of the white: 128 + 114.5,
                // stored as 243. Fully clear pixels are skipped because mix divides by alpha.
                const float keep = 1.0f - top.a / 255.0f, alpha = top.a + below.a * keep;
                if (alpha <= 0) continue;
                const auto mix = [&](std::uint8_t a, std::uint8_t b) {
                    return static_cast<std::uint8_t>(std::lround((a * top.a + b * below.a * keep) / alpha));
                };
                image.Set(x, y,
                          {mix(top.r, below.r), mix(top.g, below.g), mix(top.b, below.b),
                           static_cast<std::uint8_t>(std::lround(alpha))});
            }
        }
        focusMark_ = MakeTexture(std::move(image));
    }
    SDL_Texture* texture = textures_.For(focusMark_);
    if (texture == nullptr) return;
    const SDL_Rect target{static_cast<int>(std::floor(control.x - outset)),
                          static_cast<int>(std::floor(control.y - outset)), width, height};
    SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
    // Colour and alpha factors stay on an SDL texture between draws, so they are set for each draw
    // and not assumed to be neutral.
    SDL_SetTextureColorMod(texture, 255, 255, 255);
    SDL_SetTextureAlphaMod(texture, 255);
    SDL_RenderCopy(renderer_, texture, nullptr, &target);
}

// Paints one target camera at once, outside Draw's frame cycle: there is no signature check and
// frame_ does not advance. A camera that draws to the screen is ignored.
void Renderer::RenderCamera(const World& world, const Camera& camera) {
    if (!camera.target) return;
    const Vector2 size{static_cast<float>(camera.target->Width()), static_cast<float>(camera.target->Height())};
    DrawIntoTarget(camera, CollectWorld(world, camera, size));
    SDL_SetRenderTarget(renderer_, nullptr);
    // The target now holds something the last frame's signature does not know of.
    ForgetLastFrame();
}

void Renderer::DrawIntoTarget(const Camera& camera, const std::vector<DrawItem>& items) {
    SDL_Texture* target = textures_.For(camera.target);
    if (target == nullptr) return;
    SDL_SetRenderTarget(renderer_, target);
    // The texture is cleared in either case. A camera that does not clear its background starts
    // from full transparency, not from what the texture held before.
    const Color background = camera.clearsBackground ? camera.backgroundColor : Color{0, 0, 0, 0};
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
    SDL_SetRenderDrawColor(renderer_, background.r, background.g, background.b, background.a);
    SDL_RenderClear(renderer_);
    DrawView(items);
    SDL_SetRenderTarget(renderer_, nullptr);
}

// Gives nullopt for a texture that has no SDL counterpart to read, for one that is not a render
// target, and when SDL reports a failed read.
std::optional<PixelImage> Renderer::ReadPixels(const Texture& target) {
    SDL_Texture* drawn = textures_.Find(target);
    if (drawn == nullptr || !target.IsRenderTarget()) return std::nullopt;
    PixelImage image(target.Width(), target.Height());
    // SDL reads from whichever target is bound, so the texture is bound for the read. The earlier
    // target is put back before the status is checked, so a failure does not leave later drawing
    // going into this texture.
    SDL_Texture* previous = SDL_GetRenderTarget(renderer_);
    SDL_SetRenderTarget(renderer_, drawn);
    const int status =
        SDL_RenderReadPixels(renderer_, nullptr, SDL_PIXELFORMAT_RGBA32, image.rgba.data(), image.width * 4);
    SDL_SetRenderTarget(renderer_, previous);
    if (status != 0) return std::nullopt;
    return image;
}

// Call it after drawing and before presenting, since SDL leaves the back buffer undefined once it
// has been presented. A failed read is logged, and the result still has the output's size, so
// callers cannot detect the failure by testing for an empty image.
PixelImage Renderer::ReadScreen() {
    const Vector2 size = OutputSize();
    PixelImage image(static_cast<int>(size.x), static_cast<int>(size.y));
    SDL_SetRenderTarget(renderer_, nullptr);
    if (SDL_RenderReadPixels(renderer_, nullptr, SDL_PIXELFORMAT_RGBA32, image.rgba.data(), image.width * 4) != 0)
        Log::Error(std::string("cannot read the screen back: ") + SDL_GetError());
    // The screen is opaque; the surface's alpha channel carries no meaning.
    for (std::size_t i = 3; i < image.rgba.size(); i += 4) image.rgba[i] = 255;
    return image;
}

// Paints the items in list order, so later ones cover earlier ones. The clip is renderer state
// that outlasts a draw call, which is why isClipped tracks whether it has to be lifted.
void Renderer::DrawView(const std::vector<DrawItem>& items) {
    bool isClipped = false;
    for (const DrawItem& item : items) {
        if (item.kind == DrawKind::HitOnly) continue;
        if (item.hasClip) {
            const SDL_Rect clip{static_cast<int>(std::floor(item.clip.x)), static_cast<int>(std::floor(item.clip.y)),
                                static_cast<int>(std::ceil(item.clip.width)),
                                static_cast<int>(std::ceil(item.clip.height))};
            SDL_RenderSetClipRect(renderer_, &clip);
            isClipped = true;
        } else if (isClipped) {
            SDL_RenderSetClipRect(renderer_, nullptr);
            isClipped = false;
        }
        DrawItemNow(item);
    }
    // Without this, the clip of the last item would also cut whatever is painted after this list,
    // such as the next camera's view or the focus mark.
    if (isClipped) SDL_RenderSetClipRect(renderer_, nullptr);
}

void Renderer::DrawItemNow(const DrawItem& item) {
    // Alpha 0 would leave no visible trace, so text is not even rasterised and no texture is
    // looked up.
    if (item.color.a == 0) return;
    switch (item.kind) {
        case DrawKind::Solid: DrawSolid(item); break;
        case DrawKind::Sprite: {
            SDL_Texture* texture = textures_.For(item.sprite->texture);
            if (texture == nullptr) return;
            Rect local = item.local;
            const Rect source = item.sprite->PixelRegion();
            // Slicing wins over preservesAspect when both are set. A sliced item whose sprite has
            // no border falls through and is drawn as one piece.
            if (item.isSliced && !item.sprite->border.IsEmpty()) {
                DrawSliced(item, texture, source, local);
                break;
            }
            if (item.preservesAspect && source.width > 0 && source.height > 0 && local.width > 0 && local.height > 0) {
                // The smaller ratio makes the whole region fit, and the rest is split evenly. A
                // region of 200 by 100 in a box of 100 by 100 gets a fit of 0.5 and becomes 100 by
                // 50, moved in by 25 vertically.
                const float fit = std::min(local.width / source.width, local.height / source.height);
                const float width = source.width * fit, height = source.height * fit;
                local = {local.x + (local.width - width) / 2, local.y + (local.height - height) / 2, width, height};
            }
            DrawTextured(item, texture, source, local, item.sprite->texture.get());
            break;
        }
        case DrawKind::Text: DrawText(item); break;
        case DrawKind::HitOnly: break;
    }
}

// Cuts the region and the rectangle into matching 3 by 3 grids and draws each cell by itself.
// Corners keep their proportions, edges stretch along one axis, and the middle stretches along
// both.
void Renderer::DrawSliced(const DrawItem& item, SDL_Texture* texture, const Rect& source, const Rect& local) {
    const Sprite& sprite = *item.sprite;
    const SpriteBorder& border = sprite.border;
    // Border pixels in local units; a rectangle too small for both borders shrinks them alike.
    const float unitsPerPixel = 100.0f / sprite.pixelsPerUnit;
    float fit = 1.0f;
    const float across = (border.left + border.right) * unitsPerPixel,
                up = (border.bottom + border.top) * unitsPerPixel;
    // Both axes share one factor, so corners shrink without distortion. Borders of 30 and 30 units
    // in a width of 40 give 2/3: each becomes 20 wide, and the middle column has no width left and
    // is skipped below.
    if (across > local.width && across > 0) fit = std::min(fit, local.width / across);
    if (up > local.height && up > 0) fit = std::min(fit, local.height / up);
    const float localX[4] = {local.x, local.x + border.left * unitsPerPixel * fit,
                             local.x + local.width - border.right * unitsPerPixel * fit, local.x + local.width};
    const float localY[4] = {local.y, local.y + border.bottom * unitsPerPixel * fit,
                             local.y + local.height - border.top * unitsPerPixel * fit, local.y + local.height};
    // Texture rows run downwards: the bottom row of slices comes from the bottom of the region.
    const float sourceX[4] = {source.x, source.x + border.left, source.x + source.width - border.right,
                              source.x + source.width};
    const float sourceY[4] = {source.y + source.height, source.y + source.height - border.bottom, source.y + border.top,
                              source.y};
    for (int row = 0; row < 3; ++row) {
        for (int column = 0; column < 3; ++column) {
            const Rect part{localX[column], localY[row], localX[column + 1] - localX[column],
                            localY[row + 1] - localY[row]};
            // sourceY falls as the row number rises, so the cell's upper edge is the next entry.
            // In a region 64 high starting at 0, with a bottom border of 10, row 0 reads from 54
            // and is 10 high.
            const Rect pixels{sourceX[column], sourceY[row + 1], sourceX[column + 1] - sourceX[column],
                              sourceY[row] - sourceY[row + 1]};
            if (part.width <= 0 || part.height <= 0 || pixels.width <= 0 || pixels.height <= 0) continue;
            DrawTextured(item, texture, pixels, part, sprite.texture.get());
        }
    }
}

void Renderer::DrawSolid(const DrawItem& item) {
    if (IsAxisAligned(item.toView)) {
        const Rect bounds = ViewBounds(item.toView, item.local);
        if (item.color.a < 255) {
            // SDL blends a filled rectangle pixel by pixel in plain C; a picture of the same
            // colour blits on a faster path, which matters for a large shade.
            const int left = static_cast<int>(std::lround(bounds.x)), top = static_cast<int>(std::lround(bounds.y));
            // The edges are rounded, not the size, as in DrawTextured, so a shade and a picture
            // that share an edge meet on the same pixel.
            const SDL_Rect destination{left, top, static_cast<int>(std::lround(bounds.x + bounds.width)) - left,
                                       static_cast<int>(std::lround(bounds.y + bounds.height)) - top};
            // When no shade is returned, the code goes on to the plain blended fill below.
            if (SDL_Texture* shade = textures_.SolidCopy(destination.w, destination.h, item.color, frame_)) {
                SDL_RenderCopy(renderer_, shade, nullptr, &destination);
                return;
            }
        }
        const SDL_FRect rect = ToSdl(bounds);
        SDL_SetRenderDrawBlendMode(renderer_, item.color.a == 255 ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
        SDL_SetRenderDrawColor(renderer_, item.color.r, item.color.g, item.color.b, item.color.a);
        SDL_RenderFillRectF(renderer_, &rect);
        return;
    }
    // SDL's fill cannot rotate, so a rotated rectangle is drawn as one white pixel stretched over
    // it and tinted with the item's colour.
    DrawTextured(item, textures_.White(), {0, 0, 1, 1}, item.local);
}

// sourcePixels is measured in the texture's pixels and local in the item's own units. pixels is
// the Texture behind the SDL handle. Callers without one, for glyphs and the white pixel, leave it
// null, which rules out prepared copies.
void Renderer::DrawTextured(const DrawItem& item, SDL_Texture* texture, const Rect& sourcePixels, const Rect& local,
                            const Texture* pixels) {
    if (texture == nullptr) return;
    SDL_Rect source{static_cast<int>(sourcePixels.x), static_cast<int>(sourcePixels.y),
                    static_cast<int>(sourcePixels.width), static_cast<int>(sourcePixels.height)};
    const Affine& m = item.toView;
    if (IsAxisAligned(m)) {
        const Rect bounds = ViewBounds(m, local);
        // Rounding both edges, not the width, keeps neighbours free of gaps and overlaps. An x of
        // 10.4 with width 10.4 runs from 10 to 21, and a neighbour starting at 20.8 also begins at
        // 21.
        const int left = static_cast<int>(std::lround(bounds.x)), top = static_cast<int>(std::lround(bounds.y));
        const SDL_Rect destination{left, top, static_cast<int>(std::lround(bounds.x + bounds.width)) - left,
                                   static_cast<int>(std::lround(bounds.y + bounds.height)) - top};
        if (destination.w <= 0 || destination.h <= 0) return;
        // The view's y axis points down, so an unmirrored object has a negative vertical factor.
        const bool flipsX = (m.a < 0) != item.flipX;
        const bool flipsY = m.d > 0;
        const bool isScaled = destination.w != source.w || destination.h != source.h;
        const bool isTinted = item.color.r != 255 || item.color.g != 255 || item.color.b != 255;
        Color colorMod = item.color;
        // A picture that needs scaling or tinting is swapped for a cached copy already made at the
        // destination size and in the item's colour, so the draw itself is a plain blit. Render
        // targets are drawn directly, and so is everything else when no copy is returned.
        if ((isScaled || isTinted) && pixels != nullptr && !pixels->IsRenderTarget()) {
            if (SDL_Texture* copy = textures_.PreparedCopy(texture, *pixels, source, destination.w, destination.h,
                                                           item.color, frame_)) {
                texture = copy;
                // The copy holds just the wanted region, so it is read from its own corner. Its
                // tint is already applied, and tinting again would darken it. Only the alpha is
                // still applied at draw time.
                source = {0, 0, destination.w, destination.h};
                colorMod = {255, 255, 255, item.color.a};
            }
        }
        SDL_SetTextureColorMod(texture, colorMod.r, colorMod.g, colorMod.b);
        SDL_SetTextureAlphaMod(texture, item.color.a);
        // Flips are not passed to PreparedCopy, so one copy serves the flipped and unflipped uses
        // of a picture. The flip itself then takes the SDL_RenderCopyEx path.
        if (!flipsX && !flipsY) {
            SDL_RenderCopy(renderer_, texture, &source, &destination);
        } else {
            const int flip = (flipsX ? SDL_FLIP_HORIZONTAL : 0) | (flipsY ? SDL_FLIP_VERTICAL : 0);
            SDL_RenderCopyEx(renderer_, texture, &source, &destination, 0.0, nullptr,
                             static_cast<SDL_RendererFlip>(flip));
        }
        return;
    }
    SDL_SetTextureColorMod(texture, item.color.r, item.color.g, item.color.b);
    SDL_SetTextureAlphaMod(texture, item.color.a);
    const Vector2 centre = m.Apply({local.x + local.width / 2, local.y + local.height / 2});
    // (a, c) is where one local unit along x ends up in the view and (b, d) one along y, so their
    // lengths are the scale factors, whatever the rotation.
    const float width = local.width * std::hypot(m.a, m.c);
    const float height = local.height * std::hypot(m.b, m.d);
    // SDL wants degrees clockwise. The view's y points down, so atan2 already counts that way: a =
    // 0 and c = 1 give 90.
    const double angle = std::atan2(m.c, m.a) * 180.0 / std::numbers::pi;
    const bool isMirrored = (m.a * m.d - m.b * m.c) > 0;
    // SDL turns the rectangle about its own middle when no centre is passed, so it is laid out
    // unrotated around the transformed centre.
    const SDL_FRect destination{centre.x - width / 2, centre.y - height / 2, width, height};
    const bool flipsX = isMirrored != item.flipX;
    SDL_RenderCopyExF(renderer_, texture, &source, &destination, angle, nullptr,
                      flipsX ? SDL_FLIP_HORIZONTAL : SDL_FLIP_NONE);
}

// Settles the pixel size first, since the texture depends on it, then fetches the texture, places
// it in the box in local units and shifts it to whole pixels. Any failure to get a font or texture
// leaves the label undrawn.
void Renderer::DrawText(const DrawItem& item) {
    const auto& label = static_cast<const TextLabel&>(*item.source);
    if (label.text.empty()) return;
    const Affine& m = item.toView;
    const float pixelsPerUnitX = std::hypot(m.a, m.c), pixelsPerUnitY = std::hypot(m.b, m.d);
    // Both factors are divisors further down, so a label scaled to nothing has to stop here.
    if (pixelsPerUnitX <= 0 || pixelsPerUnitY <= 0) return;
    const std::string utf8 = LettrixGame::Utf16ToUtf8(label.text);
    // Glyphs are rasterised at their final size on screen, not stretched: a font size of 36 at 1.5
    // pixels per unit is rendered at 54.
    int pixelSize = static_cast<int>(std::lround(label.fontSize * pixelsPerUnitY));
    const int boxPixels = static_cast<int>(item.local.width * pixelsPerUnitX);
    if (label.shrinksToFit && boxPixels > 0) {
        const int minPixels = std::max(1, static_cast<int>(std::lround(label.minFontSize * pixelsPerUnitY)));
        // Two refinements: glyph widths do not scale exactly with the size.
        for (int attempt = 0; attempt < 3 && pixelSize > minPixels; ++attempt) {
            int width = 0;
            TTF_Font* font = fonts_.Get(label.style, pixelSize);
            if (font == nullptr || TTF_SizeUTF8(font, utf8.c_str(), &width, nullptr) != 0 || width <= boxPixels) break;
            // Scales by the measured overshoot: a text 300 wide at size 40 in a box of 240 goes to
            // 32. Rounding down leans towards fitting, and minPixels stops the shrinking even when
            // the text is still too wide.
            pixelSize =
                std::max(minPixels, static_cast<int>(std::floor(pixelSize * static_cast<float>(boxPixels) / width)));
        }
    }
    // A wrap width of 0 means no wrapping to TextTexture, so a wrapping label in a box without
    // width passes 1 instead.
    const TextEntry* text = TextTexture(utf8, label.style, pixelSize, label.wraps ? std::max(boxPixels, 1) : 0,
                                        label.horizontalAlign, item.color);
    if (text == nullptr) return;
    const float width = text->width / pixelsPerUnitX, height = text->height / pixelsPerUnitY;
    const Rect& box = item.local;
    float x = box.x, y = box.y;
    switch (label.horizontalAlign) {
        case HorizontalAlign::Left: x = box.x; break;
        case HorizontalAlign::Center: x = box.x + (box.width - width) / 2; break;
        case HorizontalAlign::Right: x = box.x + box.width - width; break;
    }
    switch (label.verticalAlign) {  // local y points up
        case VerticalAlign::Top: y = box.y + box.height - height; break;
        case VerticalAlign::Middle: y = box.y + (box.height - height) / 2; break;
        case VerticalAlign::Bottom: y = box.y; break;
        case VerticalAlign::MiddleOfLetters: {
            TTF_Font* font = fonts_.Get(label.style, pixelSize);
            int xHeight = 0;
            // The top of the glyph 'x' above the baseline serves as the x-height. If it cannot be
            // measured, the label is placed as Middle would place it.
            if (font == nullptr || TTF_GlyphMetrics32(font, U'x', nullptr, nullptr, nullptr, &xHeight, nullptr) != 0) {
                y = box.y + (box.height - height) / 2;
                break;
            }
            // The band from the baseline up to the x-height sits in the middle of the box.
            const float bandCentreFromTop =
                (static_cast<float>(TTF_FontAscent(font)) - xHeight / 2.0f) / pixelsPerUnitY;
            // With an ascent of 40 and an x-height of 20 at one pixel per unit, the band's centre
            // lies 30 below the texture's top. The top therefore goes 30 above the middle of the
            // box, and subtracting height gives the bottom edge that y stands for.
            y = box.y + box.height / 2 + bandCentreFromTop - height;
            break;
        }
    }
    DrawItem placed = item;
    placed.color = {255, 255, 255, item.color.a};  // the glyphs carry their colour: no tint per pixel
    if (IsAxisAligned(m)) {
        // Whole pixels keep glyphs crisp.
        const Vector2 topLeft = m.Apply({x, y + height});
        const Vector2 snapped{std::round(topLeft.x), std::round(topLeft.y)};
        // Only the translation changes, so the size is untouched: a corner at 100.4 moves by -0.4.
        // As width and height were divided by the same scale that the transform applies, the
        // texture lands pixel for pixel.
        placed.toView.tx += snapped.x - topLeft.x;
        placed.toView.ty += snapped.y - topLeft.y;
    }
    DrawTextured(placed, text->texture, {0, 0, static_cast<float>(text->width), static_cast<float>(text->height)},
                 {x, y, width, height});
}

// Returns a pointer into the texts_ cache, meant for use straight away and not for keeping past
// the next ForgetUnused, which may erase the entry.
const Renderer::TextEntry* Renderer::TextTexture(const std::string& utf8, FontStyle style, int pixelSize,
                                                 int wrapPixels, HorizontalAlign align, Color color) {
    // The text goes last because it may itself contain the separators, while the fields before it
    // are plain numbers. Alpha is left out on purpose of the cache: a label that fades keeps using
    // one texture.
    std::string key = std::to_string(static_cast<int>(style)) + ':' + std::to_string(pixelSize) + ':' +
                      std::to_string(wrapPixels) + ':' + std::to_string(static_cast<int>(align)) + ':' +
                      std::to_string(color.r) + ',' + std::to_string(color.g) + ',' + std::to_string(color.b) + ':' +
                      utf8;
    if (const auto found = texts_.find(key); found != texts_.end()) {
        found->second.lastUsedFrame = frame_;
        return &found->second;
    }
    TTF_Font* font = fonts_.Get(style, pixelSize);
    if (font == nullptr) return nullptr;
    // The glyphs are rendered opaque because DrawTextured applies the label's alpha when it draws.
    const SDL_Color white{color.r, color.g, color.b, 255};
    SDL_Surface* surface = nullptr;
    // The plain renderer sets a single line, so a text with line breaks needs the wrapping one
    // too. With a wrap width of 0 that one breaks only at the line breaks.
    if (wrapPixels > 0 || utf8.find('\n') != std::string::npos) {
        // The alignment is a setting of the font itself and stays on it for later texts, so it is
        // set again before each wrapped rendering.
        TTF_SetFontWrappedAlign(font, align == HorizontalAlign::Left    ? TTF_WRAPPED_ALIGN_LEFT
                                      : align == HorizontalAlign::Right ? TTF_WRAPPED_ALIGN_RIGHT
                                                                        : TTF_WRAPPED_ALIGN_CENTER);
        surface = TTF_RenderUTF8_Blended_Wrapped(font, utf8.c_str(), white, static_cast<std::uint32_t>(wrapPixels));
    } else {
        surface = TTF_RenderUTF8_Blended(font, utf8.c_str(), white);
    }
    // Failures are not cached, so the same text is tried again the next time it is drawn.
    if (surface == nullptr) return nullptr;
    TextEntry entry;
    entry.texture = SDL_CreateTextureFromSurface(renderer_, surface);
    entry.width = surface->w;
    entry.height = surface->h;
    entry.lastUsedFrame = frame_;
    // The texture has its own copy of the pixels, so the surface can go, but only after its width
    // and height have been read.
    SDL_FreeSurface(surface);
    if (entry.texture == nullptr) return nullptr;
    SDL_SetTextureBlendMode(entry.texture, SDL_BLENDMODE_BLEND);
    return &texts_.emplace(std::move(key), entry).first->second;
}

void Renderer::ForgetUnused() {
    for (auto it = texts_.begin(); it != texts_.end();) {
        // lastUsedFrame is copied from frame_, which only counts up, so the difference cannot fall
        // below zero.
        if (frame_ - it->second.lastUsedFrame > keepFrames) {
            SDL_DestroyTexture(it->second.texture);
            // erase invalidates the iterator it is given and returns the next one, which is why
            // the loop header does not advance it. The texture must be destroyed first, while the
            // entry still holds its handle.
            it = texts_.erase(it);
        } else {
            ++it;
        }
    }
    // The texture store gets the same frame count that was passed to SolidCopy and PreparedCopy,
    // so its entries age in painted frames too.
    textures_.ForgetUnused(frame_);
}

}  // namespace Platform
