// Thumbnails are read by a task, one a frame, so a folder of big photos opens at once and fills
// in; each is decoded at the JPEG decoder's smallest scale and kept while the screen lives.
#include "content/screens/PhotoChooser.h"

#include "content/screens/PhotoPicker.h"
#include "content/screens/ScreenParts.h"

#include "game/GameArt.h"

#include "platform/Button.h"
#include "platform/ClosedByBack.h"
#include "platform/HitBox.h"
#include "platform/PhotoFile.h"
#include "platform/SpriteRenderer.h"
#include "platform/World.h"

#include "engine/Utf.h"

#include <algorithm>
#include <cstdlib>

namespace LettrixScreens {

using namespace Platform;
namespace Art = LettrixGame::Art;

namespace {

constexpr Vector2 thumbBox{1.6f, 1.45f};  // world units a thumbnail fits in
// Upper limit for a thumbnail's longer side, and also the size asked of the file reader, which may
// return a larger picture.
constexpr int thumbPixels = 160;
// At four bytes a pixel a full 160 by 160 thumbnail takes 102,400 bytes, so 300 of them stay near
// 31 MB.
constexpr std::size_t maxCachedThumbnails = 300;

std::u16string Text(const std::string& utf8) {
    // File names may hold bytes that are not valid UTF-8; such a name is shown as "?" and its
    // entry can still be opened, because the path itself is kept unchanged.
    return LettrixGame::Utf8ToUtf16(utf8).value_or(u"?");
}

// The folder as the title shows it: the home folder as "~".
std::u16string FolderTitle(const std::filesystem::path& folder) {
    const char* home = std::getenv("HOME");
    const std::string text = folder.string();
    if (home != nullptr && *home != '\0') {
        const std::string prefix = std::filesystem::path(home).lexically_normal().string();
        if (text == prefix) return u"~";
        // The slash is part of the comparison so that only real sub-folders match. With the home
        // folder /home/user, "/home/user/Pictures" becomes "~/Pictures", while "/home/user2" keeps
        // its full path.
        if (text.rfind(prefix + "/", 0) == 0) return Text("~" + text.substr(prefix.size()));
    }
    return Text(text);
}

// Gives null for a file that cannot be read; the caller stores that null too, so the file is not
// tried again on every visit to the page.
std::shared_ptr<Texture> MakeThumbnail(const std::filesystem::path& path) {
    PhotoRead read = ReadPhotoFile(path, thumbPixels);
    if (read.error != PhotoError::None) return nullptr;
    const PixelImage& picture = read.picture;
    // The scale fits the longer side into the limit and never enlarges: 400 by 300 gives 0.4 and
    // so 160 by 120. A very narrow picture, such as 4000 by 10, would come out 0 pixels high after
    // the cast, hence the lower bound of 1 on each side.
    const float scale =
        std::min(1.0f, static_cast<float>(thumbPixels) / static_cast<float>(std::max(picture.width, picture.height)));
    const int w = std::max(1, static_cast<int>(static_cast<float>(picture.width) * scale));
    const int h = std::max(1, static_cast<int>(static_cast<float>(picture.height) * scale));
    return std::make_shared<Texture>(scale < 1.0f ? ResizeBilinear(picture, w, h) : picture);
}

void ShowThumbnail(GameObject& thumb, const std::shared_ptr<Texture>& texture) {
    auto* look = thumb.GetComponent<SpriteRenderer>();
    if (look == nullptr) return;
    // A null texture means there is no thumbnail yet, the file is unreadable or the entry is a
    // folder. The object is hidden and its sprite dropped, so the tile does not go on showing the
    // picture of a previous page.
    thumb.SetActive(texture != nullptr);
    if (!texture) {
        look->sprite.reset();
        return;
    }
    look->sprite = Sprite::Whole(texture);
    // The smaller ratio wins, so the picture fits the box both ways and keeps its proportions. For
    // 160 by 120 pixels the ratios are 0.01 and about 0.012, which gives 1.6 by 1.2 units.
    const float scale =
        std::min(thumbBox.x / static_cast<float>(texture->Width()), thumbBox.y / static_cast<float>(texture->Height()));
    look->size = {static_cast<float>(texture->Width()) * scale, static_cast<float>(texture->Height()) * scale};
}

}  // namespace

int PhotoChooser::PageCount() const {
    // Rounds up, so 9 entries make one page and 10 make two. An empty folder still counts as one
    // page, which keeps the page number at "1 / 1" and the clamp in Show from going below zero.
    return std::max(1, static_cast<int>((entries_.size() + chooserPageSize - 1) / chooserPageSize));
}

void PhotoChooser::OnEnable() {
    if (folder_.empty()) Show(startFolder.empty() ? PicturesFolder() : startFolder);
    else Show(folder_);  // the folder may have changed since
}

void PhotoChooser::Show(const std::filesystem::path& folder) {
    // Only a different folder goes back to the first page. Reading the same folder again keeps the
    // page, then limits it to what is left: on the third page of 19 entries, a drop to 9 leads
    // back to the first.
    if (folder != folder_) page_ = 0;
    folder_ = folder;
    entries_ = ListPictureFolder(folder_);
    page_ = std::min(page_, PageCount() - 1);
    if (folderLabel != nullptr) folderLabel->text = FolderTitle(folder_);
    ShowPage();
}

void PhotoChooser::Up() {
    const std::filesystem::path parent = folder_.parent_path();
    // The parent of the root folder is the root itself, and a bare relative name has an empty
    // parent. In both cases there is nowhere to go and the view stays as it is.
    if (!parent.empty() && parent != folder_) Show(parent);
}

void PhotoChooser::NextPage() {
    if (page_ + 1 >= PageCount()) return;
    ++page_;
    ShowPage();
}

void PhotoChooser::PreviousPage() {
    if (page_ == 0) return;
    --page_;
    ShowPage();
}

void PhotoChooser::Choose(int tileIndex) {
    const std::size_t index = static_cast<std::size_t>(page_ * chooserPageSize + tileIndex);
    // A negative tile index is refused before the computed index is trusted, and tiles past the
    // last entry of a short page are refused too. On the third page (page_ 2), tile 4 is entry 22.
    if (tileIndex < 0 || index >= entries_.size()) return;
    // This has to be a copy: Show replaces entries_, and a reference into the old list would
    // dangle while its path is still in use.
    const FolderEntry entry = entries_[index];
    if (entry.isFolder) Show(entry.path);
    else if (picker != nullptr) picker->Deliver(entry.path);
}

void PhotoChooser::Update() {
    const float wheel = GetWorld().GetInput().WheelSteps();
    // Only the direction counts, so a fast spin turns at most one page a frame.
    if (wheel < 0) NextPage();
    else if (wheel > 0) PreviousPage();
}

void PhotoChooser::ShowPage() {
    for (int k = 0; k < chooserPageSize; ++k) {
        const std::size_t index = static_cast<std::size_t>(page_ * chooserPageSize + k);
        Tile& tile = tiles[static_cast<std::size_t>(k)];
        if (tile.object == nullptr) continue;
        const bool isShown = index < entries_.size();
        tile.object->SetActive(isShown);
        if (!isShown) continue;
        const FolderEntry& entry = entries_[index];
        if (tile.name != nullptr) tile.name->text = Text(entry.name);
        if (tile.folderMark != nullptr) tile.folderMark->SetActive(entry.isFolder);
        // Thumbnails already read appear at once. For the others the tile is cleared here and
        // LoadThumbnails fills it in later.
        const auto cached = thumbnails_.find(entry.path);
        if (tile.thumb != nullptr) ShowThumbnail(*tile.thumb, cached != thumbnails_.end() ? cached->second : nullptr);
    }
    if (pageLabel != nullptr) pageLabel->text = Text(std::to_string(page_ + 1) + " / " + std::to_string(PageCount()));
    if (emptyLabel != nullptr) emptyLabel->Owner().SetActive(entries_.empty());
    // The old task is stopped before a new one starts, as it would go on putting its pictures into
    // tiles that now show other entries. While the window is hidden no task is started; OnEnable
    // calls Show again and that starts one.
    StopAllTasks();
    if (IsActiveAndEnabled()) StartTask(LoadThumbnails());
}

Task PhotoChooser::LoadThumbnails() {
    const int page = page_;
    for (int k = 0; k < chooserPageSize; ++k) {
        const std::size_t index = static_cast<std::size_t>(page * chooserPageSize + k);
        if (index >= entries_.size()) break;
        const FolderEntry& entry = entries_[index];
        // Folders and files already tried, including those stored as null, are passed over without
        // waiting, so a page seen before costs no frames.
        if (entry.isFolder || thumbnails_.contains(entry.path)) continue;
        // At the limit the whole cache is emptied, not just its oldest part; pictures dropped this
        // way are decoded again when their page is next shown.
        if (thumbnails_.size() >= maxCachedThumbnails) thumbnails_.clear();
        const std::shared_ptr<Texture> texture = MakeThumbnail(entry.path);
        thumbnails_[entry.path] = texture;
        if (GameObject* thumb = tiles[static_cast<std::size_t>(k)].thumb) ShowThumbnail(*thumb, texture);
        co_await NextFrame{};
    }
}

PhotoChooser& BuildPhotoChooser(World& world, GameObject& parent, PhotoPicker& picker) {
    GameObject& root = parent.CreateChild("PhotoChooser");
    root.transform.localPosition.z = -3;
    AddShade(root);
    GameObject& panel = AddPanel(root, "Panel", {0, 0, 0}, {5.95f, 10.5f}, Art::cream);
    // The panel needs a hit box of its own so that a press between the tiles lands on it and not
    // on the shade or the editor behind.
    panel.AddComponent<HitBox>(Vector2{5.95f, 10.5f});
    PhotoChooser& chooser = root.AddComponent<PhotoChooser>();
    root.AddComponent<ClosedByBack>();
    chooser.picker = &picker;
    AddLabel(panel, "Title", u"Выбор фото", 0.42f, {0, 4.75f, -0.01f}, {5.4f, 0.55f}, Art::ink, true);
    chooser.folderLabel = &AddLabel(panel, "Folder", u"", 0.22f, {0, 4.25f, -0.01f}, {5.5f, 0.35f}, Art::tealDark);
    (void)world;
    PhotoChooser* self = &chooser;
    AddButton(
        panel, "Up", u"Вверх", {-1.75f, 3.6f, -0.01f}, {2.2f, 0.65f}, [self] { self->Up(); }, 0.28f);
    AddButton(
        panel, "Close", u"Закрыть", {1.75f, 3.6f, -0.01f}, {2.2f, 0.65f}, [&root] { root.SetActive(false); }, 0.28f);
    GameObject& grid = panel.CreateChild("Grid");
    grid.transform.localPosition.z = -0.01f;
    for (int k = 0; k < chooserPageSize; ++k) {
        // Tiles fill the grid row by row from the top left: tile 5 is in column 2 of row 1, at x
        // 1.9 and y -0.05.
        const float x = -1.9f + 1.9f * static_cast<float>(k % chooserColumns);
        const float y = 2.05f - 2.1f * static_cast<float>(k / chooserColumns);
        GameObject& tile = AddPanel(grid, "Tile" + std::to_string(k), {x, y, 0}, {1.8f, 2.0f}, Art::paper);
        tile.AddComponent<HitBox>(Vector2{1.8f, 2.0f});
        // The tile number is captured by value, since the loop variable is gone by the time of a
        // click. It is the place on the page; Choose adds the page to find the entry.
        tile.AddComponent<Button>().OnClick([self, k] { self->Choose(k); });
        PhotoChooser::Tile& slot = chooser.tiles[static_cast<std::size_t>(k)];
        slot.object = &tile;
        GameObject& mark = AddPanel(tile, "Folder", {0, 0.2f, -0.01f}, {1.4f, 1.1f}, Art::amber);
        AddPanel(mark, "Tab", {-0.35f, 0.6f, 0}, {0.6f, 0.3f}, Art::amber);
        slot.folderMark = &mark;
        GameObject& thumb = tile.CreateChild("Thumb");
        thumb.transform.localPosition = {0, 0.2f, -0.02f};
        thumb.AddComponent<SpriteRenderer>();
        slot.thumb = &thumb;
        slot.name = &AddLabel(tile, "Name", u"", 0.2f, {0, -0.78f, -0.02f}, {1.7f, 0.3f}, Art::ink);
    }
    chooser.emptyLabel = &AddLabel(panel, "Empty", u"Здесь нет изображений", 0.3f, {0, 0, -0.02f}, {5, 0.5f}, Art::ink);
    AddButton(
        panel, "PreviousPage", u"Раньше", {-1.9f, -4.4f, -0.01f}, {1.7f, 0.65f}, [self] { self->PreviousPage(); },
        0.28f);
    chooser.pageLabel = &AddLabel(panel, "PageNumber", u"1 / 1", 0.28f, {0, -4.4f, -0.01f}, {1.8f, 0.5f}, Art::ink);
    AddButton(
        panel, "NextPage", u"Дальше", {1.9f, -4.4f, -0.01f}, {1.7f, 0.65f}, [self] { self->NextPage(); }, 0.28f);
    root.SetActive(false);
    return chooser;
}

}  // namespace LettrixScreens
