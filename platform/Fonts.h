// The shipped font family opened with SDL_ttf, one handle per style and pixel size.
#pragma once
#include "platform/TextLabel.h"

#include <filesystem>
#include <map>
#include <utility>

typedef struct _TTF_Font TTF_Font;

namespace Platform {

class Fonts {
public:
    // `fontDir` holds PTSans-Regular.ttf and PTSans-Bold.ttf.
    explicit Fonts(std::filesystem::path fontDir);
    Fonts(const Fonts&) = delete;
    Fonts& operator=(const Fonts&) = delete;
    ~Fonts();

    // Null (with one log line per file) when the font cannot be opened.
    TTF_Font* Get(FontStyle style, int pixelSize);

private:
    std::filesystem::path fontDir_;
    std::map<std::pair<FontStyle, int>, TTF_Font*> open_;
    bool hasReportedFailure_ = false;
};

}  // namespace Platform
