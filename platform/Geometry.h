// Small value types for positions, sizes, rectangles, colours and 2D affine transforms.
#pragma once
#include <cmath>
#include <cstdint>
#include <numbers>

namespace Platform {

// Plain values passed around by copy, with no checks on their contents. An `Affine` is built from
// position, rotation and scale, matrices are chained with `*` so that the right one acts first,
// and `Inverse` leads back to local coordinates. Equality is exact on floats, so computed values
// that differ by rounding compare unequal.
struct Vector2 {
    float x = 0.0f, y = 0.0f;
    friend Vector2 operator+(Vector2 a, Vector2 b) { return {a.x + b.x, a.y + b.y}; }
    friend Vector2 operator-(Vector2 a, Vector2 b) { return {a.x - b.x, a.y - b.y}; }
    friend Vector2 operator*(Vector2 a, float s) { return {a.x * s, a.y * s}; }
    bool operator==(const Vector2&) const = default;
};

struct Vector3 {
    float x = 0.0f, y = 0.0f, z = 0.0f;
    Vector2 XY() const { return {x, y}; }
    bool operator==(const Vector3&) const = default;
};

// A rectangle in screen pixels (y down) or world units, depending on who holds it.
struct Rect {
    float x = 0.0f, y = 0.0f, width = 0.0f, height = 0.0f;
    // The edges at `x` and `y` are inside and the far ones outside, so neighbouring rectangles do
    // not share their common edge: x 0 with width 10 takes 0 but not 10.
    bool Contains(Vector2 p) const { return p.x >= x && p.x < x + width && p.y >= y && p.y < y + height; }
    bool operator==(const Rect&) const = default;
};

struct Color {
    std::uint8_t r = 255, g = 255, b = 255, a = 255;
    static constexpr Color Hex(std::uint32_t rgb, std::uint8_t alpha = 255) {
        return {static_cast<std::uint8_t>(rgb >> 16), static_cast<std::uint8_t>(rgb >> 8),
                static_cast<std::uint8_t>(rgb), alpha};
    }
    Color WithAlpha(float alpha) const {
        // Scales the present alpha instead of replacing it: 0.5 on an alpha of 200 gives 100.
        // Clamping first keeps the cast within 0..255.
        return {r, g, b, static_cast<std::uint8_t>(std::lround(std::fmin(std::fmax(alpha, 0.0f), 1.0f) * a))};
    }
    bool operator==(const Color&) const = default;
};

// Maps local to parent coordinates: p' = (a b; c d) p + (tx, ty).
struct Affine {
    float a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;

    static Affine FromParts(Vector2 position, float rotationDegrees, Vector2 scale) {
        const float radians = rotationDegrees * std::numbers::pi_v<float> / 180.0f;
        const float cosine = std::cos(radians), sine = std::sin(radians);
        return {cosine * scale.x, -sine * scale.y, sine * scale.x, cosine * scale.y, position.x, position.y};
    }
    Vector2 Apply(Vector2 p) const { return {a * p.x + b * p.y + tx, c * p.x + d * p.y + ty}; }
    friend Affine operator*(const Affine& m, const Affine& n) {  // m after n
        return {m.a * n.a + m.b * n.c, m.a * n.b + m.b * n.d,          m.c * n.a + m.d * n.c,
                m.c * n.b + m.d * n.d, m.a * n.tx + m.b * n.ty + m.tx, m.c * n.tx + m.d * n.ty + m.ty};
    }
    Affine Inverse() const {
        const float determinant = a * d - b * c;
        // A matrix that flattens the plane, such as one with scale 0, has no inverse; the identity
        // is returned so that nothing is divided by zero.
        if (determinant == 0.0f) return {};
        const float ia = d / determinant, ib = -b / determinant, ic = -c / determinant, id = a / determinant;
        return {ia, ib, ic, id, -(ia * tx + ib * ty), -(ic * tx + id * ty)};
    }
    float RotationDegrees() const { return std::atan2(c, a) * 180.0f / std::numbers::pi_v<float>; }
    Vector2 Scale() const { return {std::hypot(a, c), std::hypot(b, d)}; }
};

}  // namespace Platform
