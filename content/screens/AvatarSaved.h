// What happens once a picture editor has saved the user's new picture: it becomes the user's
// avatar in the shared record, and the hook (set by the client; none by default) hears of it,
// so whatever shows pictures can show the new one at once, before the upload has finished.
#pragma once
#include "platform/PixelImage.h"

#include <cstdint>
#include <functional>

namespace LettrixScreens {

using AvatarSavedHook = std::function<void(std::int32_t userID, const Platform::PixelImage& picture)>;

void SetAvatarSavedHook(AvatarSavedHook hook);
// Stores `picture` as Lettrix::userAvatar and calls the hook with the current user's id.
void AvatarSaved(const Platform::PixelImage& picture);

}  // namespace LettrixScreens
