// The game screen's pictures, drawn by code once per process: letter tiles in their three
// layers, the marker, the arrows, the bonus badges, buttons and panels.
#pragma once
#include "platform/Geometry.h"
#include "platform/Texture.h"

#include <memory>

namespace LettrixGame::Art {

inline constexpr Platform::Color ink = Platform::Color::Hex(0x2B2D42);
inline constexpr Platform::Color paper = Platform::Color::Hex(0xF4EBDD);
inline constexpr Platform::Color cream = Platform::Color::Hex(0xFFF8EC);
inline constexpr Platform::Color amber = Platform::Color::Hex(0xF6BD60);
inline constexpr Platform::Color teal = Platform::Color::Hex(0x2A9D8F);
inline constexpr Platform::Color tealDark = Platform::Color::Hex(0x21867A);
inline constexpr Platform::Color grey = Platform::Color::Hex(0xB8B8B8);
inline constexpr Platform::Color coral = Platform::Color::Hex(0xE76F51);
inline constexpr Platform::Color green = Platform::Color::Hex(0x6A994E);
inline constexpr Platform::Color gold = Platform::Color::Hex(0xE9C46A);
inline constexpr Platform::Color white = Platform::Color::Hex(0xFFFFFF);
inline constexpr Platform::Color windowCard = Platform::Color::Hex(0xFFFBF4);  // a window's face
inline constexpr Platform::Color mutedInk = Platform::Color::Hex(0x5C5F73);    // second-rank text
// Dark enough behind white text for 4.5:1 (the lighter badge colours are for shapes only).
inline constexpr Platform::Color coralText = Platform::Color::Hex(0xB5452B);
inline constexpr Platform::Color greenText = Platform::Color::Hex(0x4A7336);

inline constexpr float tilePixelsPerUnit = 128;  // a board tile is 128 pixels for one unit

enum class TileLayer { Normal, Selected, Placed };

// A letter tile of one layer, 1.1 units wide with its shadow.
const Platform::Sprite& Tile(TileLayer layer);
// The chosen but still empty cell: a teal outline on a pale fill.
const Platform::Sprite& EmptyPlacedTile();
// An empty place on the board, under everything else.
const Platform::Sprite& Slot();
// The mark of a cell where a letter may go.
const Platform::Sprite& Marker();
// The keyboard's cursor cell: a dark frame with an amber edge, seen on every layer of tile.
const Platform::Sprite& CursorFrame();
// A chevron pointing along the word: 0 up (entered from below), 1 right, 2 down, 3 left.
const Platform::Sprite& Arrow(int direction);
// The badge of bonus kind 0..6 (without its text).
const Platform::Sprite& BonusBadge(int kind);
// Rounded bars for buttons, white so that the sprite's colour tints them.
const Platform::Sprite& ButtonShape();
const Platform::Sprite& KeyShape();
const Platform::Sprite& PanelShape();
// A rounded shape drawn for its own size in world units (at 100 pixels per unit), so its
// corners stay round; one picture per size.
const Platform::Sprite& RoundedShape(Platform::Vector2 size, float radiusUnits);
const Platform::Sprite& Disc();

}  // namespace LettrixGame::Art
