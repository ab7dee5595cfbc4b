// lettrix-draw-icon: draws the game's icon, a paper square holding three rows of three letter
// tiles with the word row lit amber and its new letter teal (the board's own colours), as a
// PNG of any size or as SVG. The packages' icons are drawn by it at build time.
//   lettrix-draw-icon SIZE FILE.png
//   lettrix-draw-icon svg FILE.svg
#include <png.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

namespace {

// Describes the icon once, as a back-to-front list of rounded rectangles, and puts it out in two
// formats. Render samples the list into RGBA pixels for WritePng, while WriteSvg prints the same
// shapes as elements, so a change in IconShapes reaches both. The main function picks the format
// by its first argument and returns 2 for bad arguments, 1 for a failed write and 0 for success.
struct Color {
    std::uint8_t r, g, b;
};

constexpr Color paper{0xF4, 0xEB, 0xDD};
constexpr Color cream{0xFF, 0xF8, 0xEC};
constexpr Color amber{0xF6, 0xBD, 0x60};
constexpr Color teal{0x2A, 0x9D, 0x8F};
constexpr Color ink{0x2B, 0x2D, 0x42};

// A rounded rectangle in the icon's own units (the icon is 0..1 on each side).
struct Shape {
    double x, y, w, h, radius;
    Color color;
    double alpha;
};

constexpr int tilesPerSide = 3;
constexpr double margin = 0.04;
// These values centre the grid: tiles start at 0.17, 0.40 and 0.63, and the last ends at 0.83, as
// far from the right edge as the first from the left. The gap between tiles is 0.23 - 0.20 = 0.03.
// Changing one value means adjusting the others.
constexpr double gridStart = 0.17;
constexpr double tileStep = 0.23;
constexpr double tileSize = 0.2;
constexpr double shadowOffset = 0.012;

Color TileColor(int row, int column) {
    if (row != 1) return cream;
    return column == 1 ? teal : amber;
}

// Back to front: the paper, then each tile's shadow and the tile.
std::vector<Shape> IconShapes() {
    std::vector<Shape> shapes;
    // Must come first, since later shapes are painted over it. It spans 0.04 to 0.96 and leaves a
    // transparent border.
    shapes.push_back({margin, margin, 1 - 2 * margin, 1 - 2 * margin, 0.18, paper, 1.0});
    for (int row = 0; row < tilesPerSide; ++row) {
        for (int column = 0; column < tilesPerSide; ++column) {
            const double x = gridStart + column * tileStep;
            const double y = gridStart + row * tileStep;
            shapes.push_back({x, y + shadowOffset, tileSize, tileSize, 0.04, ink, 0.25});
            shapes.push_back({x, y, tileSize, tileSize, 0.04, TileColor(row, column), 1.0});
        }
    }
    return shapes;
}

// Clamping moves the point to the nearest spot of the inner rectangle whose corners are the arc
// centres; the point is inside when it lies within one radius of that spot. For the first tile,
// (0.171, 0.171) clamps to (0.21, 0.21), about 0.055 away and so outside its 0.04 radius, while
// (0.171, 0.27) is 0.039 away and inside. The radius must not exceed half the width or height, or
// the clamp bounds would cross.
bool Inside(const Shape& s, double px, double py) {
    if (px < s.x || py < s.y || px > s.x + s.w || py > s.y + s.h) return false;
    const double cx = std::clamp(px, s.x + s.radius, s.x + s.w - s.radius);
    const double cy = std::clamp(py, s.y + s.radius, s.y + s.h - s.radius);
    const double dx = px - cx, dy = py - cy;
    return dx * dx + dy * dy <= s.radius * s.radius;
}

// RGBA rows; each pixel averages 4 x 4 samples, so the edges are smooth at every size.
std::vector<std::uint8_t> Render(int size) {
    constexpr int samples = 4;
    const std::vector<Shape> shapes = IconShapes();
    std::vector<std::uint8_t> pixels(static_cast<std::size_t>(size) * size * 4);
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            double r = 0, g = 0, b = 0, a = 0;
            for (int sy = 0; sy < samples; ++sy) {
                for (int sx = 0; sx < samples; ++sx) {
                    // Samples sit at the centres of a 4 x 4 grid in the pixel: at size 1 they fall
                    // on 0.125, 0.375, 0.625 and 0.875.
                    const double px = (x + (sx + 0.5) / samples) / size;
                    const double py = (y + (sy + 0.5) / samples) / size;
                    // Premultiplied "over", back to front.
                    double sr = 0, sg = 0, sb = 0, sa = 0;
                    for (const Shape& shape : shapes) {
                        if (!Inside(shape, px, py)) continue;
                        const double k = shape.alpha;
                        // Shadow over paper, for example: red becomes 43 * 0.25 + 244 * 0.75 =
                        // 193.75, and the alpha 0.25 + 1 * 0.75 stays 1.
                        sr = shape.color.r * k + sr * (1 - k);
                        sg = shape.color.g * k + sg * (1 - k);
                        sb = shape.color.b * k + sb * (1 - k);
                        sa = k + sa * (1 - k);
                    }
                    r += sr, g += sg, b += sb, a += sa;
                }
            }
            std::uint8_t* out = &pixels[(static_cast<std::size_t>(y) * size + x) * 4];
            const double n = samples * samples;
            const double alpha = a / n;
            // Dividing by alpha undoes the premultiplying, as the PNG holds straight colour. With
            // 8 of 16 samples on paper the red sum is 1952; 1952 / 16 = 122, and 122 / 0.5 gives
            // the full 244, so edges do not darken. A pixel with no sample covered is left at 0 to
            // avoid dividing by zero.
            out[0] = static_cast<std::uint8_t>(alpha > 0 ? std::lround(r / n / alpha) : 0);
            out[1] = static_cast<std::uint8_t>(alpha > 0 ? std::lround(g / n / alpha) : 0);
            out[2] = static_cast<std::uint8_t>(alpha > 0 ? std::lround(b / n / alpha) : 0);
            out[3] = static_cast<std::uint8_t>(std::lround(alpha * 255));
        }
    }
    return pixels;
}

bool WritePng(const std::string& path, int size, const std::vector<std::uint8_t>& pixels) {
    // libpng's simplified interface expects a zeroed structure with the version set before use.
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(size);
    image.height = static_cast<png_uint_32>(size);
    image.format = PNG_FORMAT_RGBA;
    // A row stride of 0 means tightly packed rows, which is how Render lays them out; the other 0
    // asks for no conversion to 8 bits, as the samples already have that depth.
    const bool written = png_image_write_to_file(&image, path.c_str(), 0, pixels.data(), 0, nullptr) != 0;
    if (!written) std::cerr << "lettrix-draw-icon: " << path << ": " << image.message << "\n";
    png_image_free(&image);
    return written;
}

std::string Hex(Color c) {
    // Seven characters, as in #F4EBDD, and the closing zero.
    std::array<char, 8> text{};
    std::snprintf(text.data(), text.size(), "#%02X%02X%02X", c.r, c.g, c.b);
    return text.data();
}

bool WriteSvg(const std::string& path) {
    // Must match the viewBox written below; a tile at 0.17 lands at 43.52.
    constexpr double units = 256;
    std::ofstream file(path);
    file << "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"256\" height=\"256\" viewBox=\"0 0 256 256\">\n";
    for (const Shape& s : IconShapes()) {
        file << "  <rect x=\"" << s.x * units << "\" y=\"" << s.y * units << "\" width=\"" << s.w * units
             << "\" height=\"" << s.h * units << "\" rx=\"" << s.radius * units << "\" fill=\"" << Hex(s.color) << "\"";
        if (s.alpha < 1) file << " fill-opacity=\"" << s.alpha << "\"";
        file << "/>\n";
    }
    file << "</svg>\n";
    // Flushing first lets an error in writing out buffered text count; a file that could not be
    // opened also ends up false here.
    return static_cast<bool>(file.flush());
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::cerr << "usage: lettrix-draw-icon SIZE FILE.png | lettrix-draw-icon svg FILE.svg\n";
        return 2;
    }
    const std::string what = argv[1];
    if (what == "svg") return WriteSvg(argv[2]) ? 0 : 1;
    int size = 0;
    // from_chars stops at the first character that does not fit, so "256px" parses as 256 and is
    // refused only because end is not the end of the text. An empty or overflowing number is
    // refused through status.
    const auto [end, status] = std::from_chars(what.data(), what.data() + what.size(), size);
    if (status != std::errc{} || end != what.data() + what.size() || size < 1 || size > 4096) {
        std::cerr << "lettrix-draw-icon: SIZE must be 1 to 4096, not \"" << what << "\"\n";
        return 2;
    }
    // The upper limit of 4096 keeps the pixel buffer to 4096 * 4096 * 4 bytes, 64 MiB.
    return WritePng(argv[2], size, Render(size)) ? 0 : 1;
}
