// The picture editors' screens: "RealAvatarEditor" (a photo zoomed, turned and dragged in a
// square window).
#pragma once
#include "platform/World.h"

namespace LettrixScreens {

inline constexpr int avatarPhotoLayer = 8;  // what the avatar camera draws: the photo alone

void BuildRealAvatarEditor(Platform::World& world);
void RegisterAvatarEditorScreens(Platform::World& world);

}  // namespace LettrixScreens
