// The clipboard comes first: the player pastes the invitation wherever they talk to friends.
// The mail link is the fallback where there is no clipboard.
#include "shell/Share.h"

#include "shell/MakerAddresses.h"

#include "engine/Utf.h"

#include "platform/Clipboard.h"
#include "platform/Log.h"
#include "platform/UrlOpener.h"

namespace LettrixShell {
namespace {

// Carries no state; its address only serves as the non-null answer that sharing is possible.
const SharePlugin theSharePlugin;

// Works on UTF-8 bytes, not characters: "Л" is D0 9B and becomes "%D0%9B". The bytes are taken as
// unsigned, since a negative value shifted right would index outside the hex table.
std::string PercentEncoded(const std::u16string& text) {
    static constexpr char hex[] = "0123456789ABCDEF";
    std::string encoded;
    for (const unsigned char byte : LettrixGame::Utf16ToUtf8(text)) {
        // These are the unreserved URL characters. Everything else is escaped, so a "&" or "=" in
        // the invitation cannot split the link's fields.
        const bool isPlain = (byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z') ||
                             (byte >= '0' && byte <= '9') || byte == '-' || byte == '_' || byte == '.' || byte == '~';
        if (isPlain) {
            encoded += static_cast<char>(byte);
        } else {
            encoded += '%';
            encoded += hex[byte >> 4];
            encoded += hex[byte & 0x0F];
        }
    }
    return encoded;
}

}  // namespace

std::string MailtoLink(const std::u16string& subject, const std::u16string& text) {
    return "mailto:?subject=" + PercentEncoded(subject) + "&body=" + PercentEncoded(text);
}

const SharePlugin* FindSharePluginClass(Platform::World& world) {
    const Platform::Services& services = world.GetServices();
    // Either service is enough, because share tries the clipboard first and then the link opener.
    return services.clipboard != nullptr || services.urlOpener != nullptr ? &theSharePlugin : nullptr;
}

bool SharePlugin::share(Platform::World& world, const std::u16string& title, const std::u16string& subject,
                        const std::u16string& text) {
    const Platform::Services& services = world.GetServices();
    Platform::Log::Info("share: " + LettrixGame::Utf16ToUtf8(title));
    // A clipboard that refuses the text falls through to the mail link, just as a missing one
    // does.
    if (services.clipboard != nullptr && services.clipboard->SetText(text)) {
        world.SendMessage("Client", "ShowMessage", std::u16string(copiedMessage));
        return true;
    }
    // No failure handler is passed, so the result tells only what Open reports at once.
    return services.urlOpener != nullptr && services.urlOpener->Open(MailtoLink(subject, text));
}

void Share::Awake() {
    RegisterOperation("ShareButton", [this](const std::any&) { ShareButton(); });
}

void Share::Start() {
    // Looked up once; until Start has run the pointer is null and CallShare only logs.
    sharePluginClass_ = FindSharePluginClass(GetWorld());
    Platform::Log::Info(sharePluginClass_ != nullptr ? "sharePluginClass is not null" : "sharePluginClass is null");
    // Replaces whatever content held before. The store address is fixed here, so a web address set
    // later does not reach the invitation; one that does not convert leaves the text without a
    // link.
    content = u"Приглашаем Вас в игру Леттрикс. Ссылка - " +
              LettrixGame::Utf8ToUtf16(ShippedMakerAddresses().appStorePage).value_or(u"");
}

void Share::ShareButton() {
    CallShare(title, subject, content);
}

void Share::CallShare(const std::u16string& handline, const std::u16string& subjectText, const std::u16string& text) {
    Platform::Log::Info("share call start");
    if (sharePluginClass_ != nullptr && !SharePlugin::share(GetWorld(), handline, subjectText, text))
        Platform::Log::Warning("the invitation could not be shared");
    Platform::Log::Info("share call end");
}

}  // namespace LettrixShell
