// Icons and banners over HTTP: a picture that arrived is shown whole in its element, pivot at the
// lower-left corner; a failed download leaves the element as it was. Pictures are kept in memory
// by address for the run, so reopening a panel draws them at once.
#pragma once
#include "platform/Task.h"

#include <string>

namespace Platform {
class SpriteRenderer;
class World;
}  // namespace Platform

namespace Crosspromo {

// Run as a task of the component that owns `element` (it ends with its object).
::Platform::Task ShowPicture(::Platform::World& world, std::string url, ::Platform::SpriteRenderer* element);

// Forgets the kept pictures (tests).
void ForgetPictures();

}  // namespace Crosspromo
