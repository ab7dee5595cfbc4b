// The failure may come frames later, from the frame loop's reaping of the opener program: the
// handler reaches the message strip by name, so a screen change meanwhile does no harm.
#include "shell/OpenLink.h"

#include "engine/Utf.h"

#include "platform/Clipboard.h"
#include "platform/Log.h"
#include "platform/UrlOpener.h"

namespace LettrixShell {

void OpenLink(Platform::World& world, const std::string& url) {
    Platform::World* w = &world;
    const auto tellFailure = [w, url] {
        Platform::Log::Warning("the link could not be opened: " + url);
        const std::u16string address = LettrixGame::Utf8ToUtf16(url).value_or(u"");
        Platform::Clipboard* clipboard = w->GetServices().clipboard;
        const bool isCopied = clipboard != nullptr && clipboard->SetText(address);
        const std::u16string text =
            isCopied ? std::u16string(linkCopiedMessage) : std::u16string(linkNotOpenedMessage) + address;
        w->SendMessage("Client", "ShowMessage", text);
    };
    Platform::UrlOpener* opener = world.GetServices().urlOpener;
    if (opener == nullptr) {
        tellFailure();
        return;
    }
    opener->Open(url, tellFailure);
}

}  // namespace LettrixShell
