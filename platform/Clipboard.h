// The desktop clipboard, the stand-in for a phone's share sheet: SDL's clipboard in a window,
// a text kept in memory headless (so tests can read what was "shared").
#pragma once
#include <string>
#include <string_view>

namespace Platform {

class Clipboard {
public:
    explicit Clipboard(bool usesSystemClipboard) : usesSystem_(usesSystemClipboard) {}
    bool SetText(std::u16string_view text);
    std::u16string Text() const;

private:
    bool usesSystem_;
    std::u16string held_;
};

}  // namespace Platform
