// The in-app photo chooser: a window over the editor that shows one folder at a time, its
// sub-folders first and then its JPEG and PNG files with thumbnails, nine to a page. A folder
// opens on a tap, "Вверх" goes to the parent, the wheel or the two page buttons turn pages; a
// picture's tap hands its path to the image picker. It starts in the user's pictures folder.
#pragma once
#include "platform/Component.h"
#include "platform/PictureFolder.h"
#include "platform/TextLabel.h"
#include "platform/Texture.h"

#include <array>
#include <filesystem>
#include <map>
#include <memory>
#include <vector>

namespace LettrixScreens {

class PhotoPicker;

inline constexpr int chooserColumns = 3;
inline constexpr int chooserRows = 3;
inline constexpr int chooserPageSize = chooserColumns * chooserRows;

class PhotoChooser : public Platform::Component {
public:
    struct Tile {
        Platform::GameObject* object = nullptr;
        Platform::GameObject* thumb = nullptr;
        Platform::GameObject* folderMark = nullptr;
        Platform::TextLabel* name = nullptr;
    };

    // Set up with the screen.
    PhotoPicker* picker = nullptr;
    std::array<Tile, chooserPageSize> tiles{};
    Platform::TextLabel* folderLabel = nullptr;
    Platform::TextLabel* pageLabel = nullptr;
    Platform::TextLabel* emptyLabel = nullptr;
    std::filesystem::path startFolder;  // empty: the user's pictures folder

    void Show(const std::filesystem::path& folder);
    void Up();
    void NextPage();
    void PreviousPage();
    void Choose(int tileIndex);
    const std::filesystem::path& Folder() const { return folder_; }
    const std::vector<Platform::FolderEntry>& Entries() const { return entries_; }
    int Page() const { return page_; }
    int PageCount() const;

    void OnEnable() override;
    void Update() override;  // the wheel

private:
    void ShowPage();
    Platform::Task LoadThumbnails();

    std::filesystem::path folder_;
    std::vector<Platform::FolderEntry> entries_;
    int page_ = 0;
    std::map<std::filesystem::path, std::shared_ptr<Platform::Texture>> thumbnails_;
};

// The chooser window under `parent` (hidden), its root named "PhotoChooser".
PhotoChooser& BuildPhotoChooser(Platform::World& world, Platform::GameObject& parent, PhotoPicker& picker);

}  // namespace LettrixScreens
