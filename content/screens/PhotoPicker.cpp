/*
 * Brings photos into the screen from two sources, the chooser window and files dropped onto the
 * program's window, through one delivery step. Delivery reads the file, explains a refusal to the
 * player, or closes the chooser and calls the subscribers in the order they were added.
 * Subscribers are kept as bare pointers, so a handler must stay at its address and be removed
 * before it is destroyed.
 */
#include "content/screens/PhotoPicker.h"

#include "platform/GameObject.h"
#include "platform/Log.h"
#include "platform/World.h"

#include <algorithm>

namespace LettrixScreens {

void PhotoPicker::AddImageLoaded(const ImageLoaded& handler) {
    // Adding the same handler twice has no effect, so one photo never reaches it twice.
    if (std::find(subscribers_.begin(), subscribers_.end(), &handler) == subscribers_.end())
        subscribers_.push_back(&handler);
}

void PhotoPicker::RemoveImageLoaded(const ImageLoaded& handler) {
    std::erase(subscribers_, &handler);
}

void PhotoPicker::Awake() {
    RegisterOperation("BrowseImage", [this](const std::any&) { BrowseImage(); });
}

void PhotoPicker::BrowseImage() {
    if (chooser != nullptr) chooser->SetActive(true);
}

void PhotoPicker::Update() {
    for (const std::string& path : GetWorld().GetInput().DroppedFiles()) {
        Platform::Log::Debug("Dropped " + path);
        if (Deliver(path)) break;  // one photo at a time: the first good one of a bundle
    }
}

void PhotoPicker::Tell(const std::u16string& text) {
    if (messageLabel != nullptr) messageLabel->text = text;
    if (!text.empty()) GetWorld().SendMessage("Client", "ShowMessage", std::any(text));
}

bool PhotoPicker::Deliver(const std::filesystem::path& path) {
    Platform::PhotoRead read = Platform::ReadPhotoFile(path, shorterSideAtLeast);
    if (read.error != Platform::PhotoError::None) {
        // Indexed by the error's numeric value, so the order here must follow the order of
        // PhotoError.
        constexpr const char* reasons[] = {"", "unreadable", "not a picture", "damaged", "too large"};
        Platform::Log::Warning("The photo " + path.string() + " is refused: " + reasons[static_cast<int>(read.error)]);
        Tell(Platform::PhotoErrorText(read.error));
        return false;
    }
    if (messageLabel != nullptr) messageLabel->text.clear();
    if (chooser != nullptr) chooser->SetActive(false);
    // A handler may unsubscribe itself (or another) while it runs: notify a copy.
    const std::vector<const ImageLoaded*> listeners = subscribers_;
    // The copy keeps the loop valid while the list changes, and the second lookup skips a handler
    // that an earlier one has just removed and that may no longer exist.
    for (const ImageLoaded* handler : listeners)
        if (std::find(subscribers_.begin(), subscribers_.end(), handler) != subscribers_.end())
            (*handler)(path.string(), read.picture, read.orientation);
    return true;
}

PhotoPicker* FindPhotoPicker(Platform::World& world) {
    Platform::GameObject* object = world.Find(imagePickerObject);
    return object != nullptr ? object->GetComponent<PhotoPicker>() : nullptr;
}

}  // namespace LettrixScreens
