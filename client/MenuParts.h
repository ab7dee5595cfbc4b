// Small building blocks of the menu screen's content, on top of the screens' shared parts:
// a button that clicks audibly, a card panel with a title, and a window over a shade.
#pragma once
#include "platform/World.h"

#include <functional>
#include <string>

namespace LettrixClient {

inline constexpr float menuCentreX = 2.0f;  // the screens share the game screen's camera

// A menu button; its click plays the "Click" effect, then runs `onClick`.
Platform::GameObject& AddMenuButton(Platform::World& world, Platform::GameObject& parent, std::string name,
                                    std::u16string caption, Platform::Vector3 at, Platform::Vector2 size,
                                    std::function<void()> onClick, float captionSize = 0.32f);

// A button that sends `operation` to "Client" when clicked.
Platform::GameObject& AddClientButton(Platform::World& world, Platform::GameObject& parent, std::string name,
                                      std::u16string caption, Platform::Vector3 at, Platform::Vector2 size,
                                      std::string operation, float captionSize = 0.32f);

// A window: a card of `size` with a title and optional text at `at`, hidden.
Platform::GameObject& AddWindow(Platform::GameObject& parent, std::string name, Platform::Vector3 at,
                                Platform::Vector2 size, std::u16string title, std::u16string text = u"");

// A button that hides `window` and the full-screen shade "BlockRect"; the Back key clicks it.
Platform::GameObject& AddCloseButton(Platform::World& world, Platform::GameObject& window, std::u16string caption,
                                     Platform::Vector3 at, Platform::Vector2 size = {2.2f, 0.8f});

// Marks `window` as closed by the Back key with a click on `button` (its close or back button).
void ClosedByBackWith(Platform::GameObject& window, Platform::GameObject& button);

}  // namespace LettrixClient
