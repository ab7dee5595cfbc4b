// The picture editors' screens: "RealAvatarEditor" (a photo zoomed, turned and dragged in a
// square window), "AvatarCropEditor" (the photo on a plane behind a fixed square frame) and
// "SampleAvatar" (a drawn figure put together from layers).
#pragma once
#include "platform/World.h"

namespace LettrixScreens {

inline constexpr int avatarPhotoLayer = 8;  // what the avatar camera draws: the photo alone

void BuildRealAvatarEditor(Platform::World& world);
void BuildAvatarCropEditor(Platform::World& world);
void BuildSampleAvatar(Platform::World& world);
void RegisterAvatarEditorScreens(Platform::World& world);

}  // namespace LettrixScreens
