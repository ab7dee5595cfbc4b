// The desktop's image picker on the scene object "ImagePicker": a photo comes from the in-app
// chooser (BrowseImage opens it) or is dropped onto the window from a file manager; either way
// the file is read once and every subscriber hears one image-loaded notification with the
// path, the decoded picture and the JPEG's orientation. A file that is no picture, is damaged
// or too large is told in the message label and to the client's strip, and nobody is notified.
#pragma once
#include "platform/Component.h"
#include "platform/PhotoFile.h"
#include "platform/TextLabel.h"

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace LettrixScreens {

inline constexpr const char* imagePickerObject = "ImagePicker";

class PhotoPicker : public Platform::Component {
public:
    using ImageLoaded = std::function<void(const std::string& imgPath, Platform::PixelImage tex,
                                           Platform::ImageOrientation orientation)>;

    // Set up with the screen.
    Platform::GameObject* chooser = nullptr;      // the chooser window, opened by BrowseImage
    Platform::TextLabel* messageLabel = nullptr;  // where a refused file is explained
    // A JPEG is decoded at the smallest scale that keeps at least this shorter side.
    int shorterSideAtLeast = 1024;

    // Subscribers are added and removed by reference: the handler's address is its identity.
    void AddImageLoaded(const ImageLoaded& handler);
    void RemoveImageLoaded(const ImageLoaded& handler);
    std::size_t SubscriberCount() const { return subscribers_.size(); }

    void BrowseImage();
    // Reads the file and notifies; false (and the message) when it gives no picture.
    bool Deliver(const std::filesystem::path& path);

    void Awake() override;
    void Update() override;  // files dropped onto the window

private:
    void Tell(const std::u16string& text);
    std::vector<const ImageLoaded*> subscribers_;
};

// Finds the picker of the current screen; null when it has none.
PhotoPicker* FindPhotoPicker(Platform::World& world);

}  // namespace LettrixScreens
