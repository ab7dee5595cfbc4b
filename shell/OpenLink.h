// Opening one of the app's links (the privacy policy, the store pages). Where no browser
// starts, the player is not left with a button that does nothing: the address goes to the
// clipboard and the message strip says so.
#pragma once
#include "platform/World.h"

#include <string>
#include <string_view>

namespace LettrixShell {

inline constexpr std::u16string_view linkCopiedMessage = u"Ссылка не открылась. Адрес скопирован в буфер обмена";
inline constexpr std::u16string_view linkNotOpenedMessage = u"Ссылка не открылась: ";  // followed by the address

// Opens `url` in the browser; a failure, at once or when the opener has ended, is told on the
// message strip of "Client" with the address on the clipboard (or in the message without one).
void OpenLink(Platform::World& world, const std::string& url);

}  // namespace LettrixShell
