// Draws the world through SDL_Renderer: render-target cameras first, then the screen cameras,
// then the canvases. The same code serves a window and the headless in-memory surface.
#pragma once
#include "platform/Fonts.h"
#include "platform/PixelImage.h"
#include "platform/SceneView.h"
#include "platform/TextureCache.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>

struct SDL_Renderer;
struct SDL_Texture;
struct SDL_Rect;

namespace Platform {

class Camera;
class TextLabel;
class World;

class Renderer {
public:
    // Draws with `renderer` (not owned) and the fonts in `fontDir`.
    Renderer(SDL_Renderer* renderer, std::filesystem::path fontDir);
    Renderer(const Renderer&) = delete;
    Renderer& operator=(const Renderer&) = delete;
    ~Renderer();

    // Draws the frame into the current output (window or surface), unless it would be exactly
    // the frame drawn last (the same items, texts, pictures and render targets): the output
    // still holds that one, and nothing is drawn. True when it drew; presenting is the caller's.
    bool Draw(const World& world, bool isForced = false);
    // Draws one camera into its render target now (a picture editor's snapshot).
    void RenderCamera(const World& world, const Camera& camera);
    // The next Draw draws whatever it finds (the output was lost: a window uncovered, resized).
    void ForgetLastFrame() { lastFrame_.reset(); }
    // Frames drawn so far (those left out as unchanged not counted).
    std::uint64_t DrawnFrames() const { return frame_; }
    // The pixels of a render target as last drawn; nullopt for a target never drawn.
    std::optional<PixelImage> ReadPixels(const Texture& target);
    // The screen as last drawn.
    PixelImage ReadScreen();
    Vector2 OutputSize() const;

    // The items drawn last on the screen (world then canvases), for the hit test.
    std::vector<DrawItem> CollectScreen(const World& world) const;

private:
    struct TextEntry {
        SDL_Texture* texture = nullptr;
        int width = 0, height = 0;
        std::uint64_t lastUsedFrame = 0;
    };

    void DrawIntoTarget(const Camera& camera, const std::vector<DrawItem>& items);
    void DrawView(const std::vector<DrawItem>& items);
    void DrawItemNow(const DrawItem& item);
    void DrawSolid(const DrawItem& item);
    void DrawSliced(const DrawItem& item, SDL_Texture* texture, const Rect& source, const Rect& local);
    // `pixels` is the in-memory texture behind `texture`, when there is one: it lets a picture
    // drawn at another size or tint again and again be drawn from a copy made that way.
    void DrawTextured(const DrawItem& item, SDL_Texture* texture, const Rect& sourcePixels, const Rect& local,
                      const Texture* pixels = nullptr);
    void DrawText(const DrawItem& item);
    void DrawFocusMark(const Rect& control, Vector2 screen);
    const TextEntry* TextTexture(const std::string& utf8, FontStyle style, int pixelSize, int wrapPixels,
                                 HorizontalAlign align, Color color);
    void ForgetUnused();

    SDL_Renderer* renderer_;
    Fonts fonts_;
    TextureCache textures_;
    std::unordered_map<std::string, TextEntry> texts_;
    std::uint64_t frame_ = 0;
    std::optional<std::uint64_t> lastFrame_;
    std::shared_ptr<Texture>
        focusMark_;  // the keyboard focus's rings, at the focused control's size  // the signature of the frame the output holds
};

}  // namespace Platform
