/*
 * Keeps one process-wide hook; each saved picture first replaces the shared avatar and then goes
 * to the hook, if one is set.
 */
#include "content/screens/AvatarSaved.h"

#include "engine/Lettrix.h"

namespace LettrixScreens {
namespace {

AvatarSavedHook& Hook() {
    static AvatarSavedHook hook;
    return hook;
}

}  // namespace

void SetAvatarSavedHook(AvatarSavedHook hook) {
    Hook() = std::move(hook);
}

void AvatarSaved(const Platform::PixelImage& picture) {
    using LettrixGame::Lettrix;
    Lettrix::userAvatar =
        std::make_shared<const LettrixGame::Picture>(LettrixGame::Picture{picture.width, picture.height, picture.rgba});
    if (Hook()) Hook()(Lettrix::userID, picture);
}

}  // namespace LettrixScreens
