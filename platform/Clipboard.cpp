// SDL's clipboard speaks UTF-8; the game speaks UTF-16.
#include "platform/Clipboard.h"

#include "platform/Log.h"

#include "engine/Utf.h"

#include <SDL.h>

namespace Platform {

// Keeps each text in held_ and, when the system clipboard is in use, hands it to SDL as well.
// Reading prefers SDL's text and falls back to held_ when SDL returns null or its bytes do not
// convert.
bool Clipboard::SetText(std::u16string_view text) {
    held_ = std::u16string(text);
    if (!usesSystem_) return true;
    if (SDL_SetClipboardText(LettrixGame::Utf16ToUtf8(text).c_str()) != 0) {
        Log::Warning(std::string("cannot set the clipboard: ") + SDL_GetError());
        return false;
    }
    return true;
}

std::u16string Clipboard::Text() const {
    if (!usesSystem_) return held_;
    char* utf8 = SDL_GetClipboardText();
    if (utf8 == nullptr) return held_;
    const auto text = LettrixGame::Utf8ToUtf16(utf8);
    SDL_free(utf8);
    return text.value_or(held_);
}

}  // namespace Platform
