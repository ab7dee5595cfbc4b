// The picture editors' screens: "RealAvatarEditor" (a photo zoomed, turned and dragged in a
// square window) and "AvatarCropEditor" (the photo on a plane behind a fixed square frame).
#pragma once
#include "platform/World.h"

namespace LettrixScreens {

inline constexpr int avatarPhotoLayer = 8;  // what the avatar camera draws: the photo alone

void BuildRealAvatarEditor(Platform::World& world);
void BuildAvatarCropEditor(Platform::World& world);
void RegisterAvatarEditorScreens(Platform::World& world);

}  // namespace LettrixScreens
