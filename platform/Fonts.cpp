// Sizes are clamped so a huge scale cannot make SDL_ttf rasterise a font of thousands of pixels.
#include "platform/Fonts.h"

#include "platform/Log.h"

#include <SDL_ttf.h>

#include <algorithm>

namespace Platform {

// Opens the two shipped font faces on demand and keeps one SDL_ttf handle per style and clamped
// pixel size until the object is destroyed, so callers borrow the pointer and must not close it.
Fonts::Fonts(std::filesystem::path fontDir) : fontDir_(std::move(fontDir)) {
    if (TTF_WasInit() == 0 && TTF_Init() != 0) Log::Error(std::string("SDL_ttf could not start: ") + TTF_GetError());
}

Fonts::~Fonts() {
    for (auto& [key, font] : open_)
        if (font != nullptr) TTF_CloseFont(font);
}

TTF_Font* Fonts::Get(FontStyle style, int pixelSize) {
    pixelSize = std::clamp(pixelSize, 1, 512);
    const auto key = std::make_pair(style, pixelSize);
    if (const auto found = open_.find(key); found != open_.end()) return found->second;
    const std::filesystem::path file = fontDir_ / (style == FontStyle::Bold ? "PTSans-Bold.ttf" : "PTSans-Regular.ttf");
    TTF_Font* font = TTF_OpenFont(file.c_str(), pixelSize);
    if (font == nullptr && !hasReportedFailure_) {
        hasReportedFailure_ = true;
        Log::Error("cannot open the font " + file.string() + ": " + TTF_GetError());
    }
    if (font != nullptr) TTF_SetFontHinting(font, TTF_HINTING_LIGHT);
    // A failed open is stored as null too, so asking again for the same style and size returns
    // null from the map without trying the disk.
    open_[key] = font;
    return font;
}

}  // namespace Platform
