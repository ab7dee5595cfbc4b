// Building blocks of the screens' content in world units: labels, panels and buttons with the
// three looks (child 0 normal, 1 pressed, 2 disabled; child 3 the caption).
#pragma once
#include "platform/Animation.h"
#include "platform/Geometry.h"
#include "platform/TextLabel.h"
#include "platform/World.h"

#include <functional>
#include <string>
#include <vector>

namespace LettrixScreens {

Platform::TextLabel& AddLabel(Platform::GameObject& parent, std::string name, std::u16string text, float size,
                              Platform::Vector3 at, Platform::Vector2 box,
                              Platform::Color color = Platform::Color::Hex(0x2B2D42), bool isBold = false);

// A rounded panel of `size` world units, tinted `color`.
Platform::GameObject& AddPanel(Platform::GameObject& parent, std::string name, Platform::Vector3 at,
                               Platform::Vector2 size, Platform::Color color);

// A button with its touch area (HitBox); `onClick`, when given, is bound through a Button.
Platform::GameObject& AddButton(Platform::GameObject& parent, std::string name, std::u16string caption,
                                Platform::Vector3 at, Platform::Vector2 size, std::function<void()> onClick = {},
                                float captionSize = 0.32f);

// A dimmed veil over the whole screen behind a window; it catches the presses.
Platform::GameObject& AddShade(Platform::GameObject& parent);

// A clip that plays once.
inline Platform::AnimationClip Clip(std::string name, float lengthSeconds,
                                    std::vector<Platform::AnimationTrack> tracks) {
    Platform::AnimationClip clip;
    clip.name = std::move(name);
    clip.lengthSeconds = lengthSeconds;
    clip.tracks = std::move(tracks);
    return clip;
}

}  // namespace LettrixScreens
