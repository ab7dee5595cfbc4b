// Sharing an invitation to the game. On a phone this is the system's share sheet; the desktop
// stand-in offers the same operation "share" (title, subject, text): it puts the text on the
// clipboard and tells the player so, or, without a clipboard, opens a mailto: link.
#pragma once
#include "platform/Component.h"
#include "platform/World.h"

#include <string>

namespace LettrixShell {

// The share tool's class: one static operation, as the phone's plugin has.
class SharePlugin {
public:
    // False when neither the clipboard nor the link opener could take the text.
    static bool share(Platform::World& world, const std::u16string& title, const std::u16string& subject,
                      const std::u16string& text);
};

// The tool's class when the device has one (a clipboard or a link opener); null otherwise.
const SharePlugin* FindSharePluginClass(Platform::World& world);

// The mail link the stand-in opens: subject and body percent-encoded as UTF-8.
std::string MailtoLink(const std::u16string& subject, const std::u16string& text);

inline constexpr std::u16string_view copiedMessage = u"Приглашение скопировано в буфер обмена";

class Share : public Platform::Component {
public:
    std::u16string title = u"Леттрикс";
    std::u16string subject = u"Леттрикс";
    std::u16string content;  // set at start: the invitation and the app's store page

    void Awake() override;
    void Start() override;
    void ShareButton();
    void CallShare(const std::u16string& handline, const std::u16string& subject, const std::u16string& text);

private:
    const SharePlugin* sharePluginClass_ = nullptr;
};

}  // namespace LettrixShell
