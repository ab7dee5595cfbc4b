// The pictures' caches and downloads, and the component that shows one account's picture.
#include "client/ProfilePictures.h"

#include "client/ClientLogic.h"

#include "engine/Lettrix.h"
#include "engine/Utf.h"

#include "platform/DataFolder.h"
#include "platform/GameObject.h"
#include "platform/HttpClient.h"
#include "platform/ImageCodecs.h"
#include "platform/Log.h"
#include "platform/Random.h"
#include "platform/Shapes.h"
#include "platform/SpriteRenderer.h"
#include "platform/World.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <list>
#include <unordered_map>
#include <unordered_set>

namespace LettrixClient {
namespace {

using LettrixGame::Lettrix;
namespace AvatarStatus = LettrixGame::AvatarStatus;

constexpr int defaultPixels = 128;
constexpr std::string_view cacheFolderName = "Avatars";
constexpr Platform::Color hiddenTint{200, 150, 150, 255};  // the owner's own picture an operator has hidden

// An entry read from disk starts as not fresh: it can be shown at once and is still downloaded
// when a component looks at it.
struct Entry {
    std::shared_ptr<Platform::Texture> texture;
    bool isFresh = false;  // downloaded or given in this run
};

// `recent` and `entries` hold the same accounts: whoever adds an entry must call Touch afterwards,
// and whoever erases one must take it out of both.
struct Caches {
    std::list<int32_t> recent;  // most recently used first
    std::unordered_map<int32_t, Entry> entries;
    std::unordered_set<int32_t> failed;  // downloads that failed in this run: not tried again
    std::optional<std::filesystem::path> folder;
    // Starts at 1 while a component's shownVersion_ starts at 0, so the first Update of a new
    // component always finds a difference and draws.
    std::uint64_t version = 1;
};

Caches& State() {
    static Caches caches;
    return caches;
}

// Moves the account to the front without leaving a duplicate, then drops entries from the back:
// with 64 held, a 65th account pushes out the one unused longest. A component still showing a
// dropped texture keeps it alive through its own shared pointer.
void Touch(int32_t userId) {
    Caches& caches = State();
    caches.recent.remove(userId);
    caches.recent.push_front(userId);
    while (caches.recent.size() > ProfilePictures::memoryPictures) {
        caches.entries.erase(caches.recent.back());
        caches.recent.pop_back();
    }
}

// Gives nothing without a folder or for numbers of 0 and below, so such pictures live in memory
// only and every disk step skips them.
std::optional<std::filesystem::path> FileOf(int32_t userId) {
    const Caches& caches = State();
    if (!caches.folder || userId <= 0) return std::nullopt;
    return *caches.folder / (std::to_string(userId) + ".jpg");
}

// The largest side at most `largestSidePixels`: a friend's row does not need a photo's size.
Platform::PixelImage Bounded(Platform::PixelImage image) {
    const int side = std::max(image.width, image.height);
    if (side <= ProfilePictures::largestSidePixels) return image;
    // One scale serves both sides, so the proportions stay: 1024 x 512 gives 0.25 and becomes 256
    // x 128. The floor of 1 below matters for very thin pictures, where 2000 x 1 would otherwise
    // round to a height of 0.
    const float scale = static_cast<float>(ProfilePictures::largestSidePixels) / static_cast<float>(side);
    return Platform::ResizeBilinear(image, std::max(1, static_cast<int>(std::lround(image.width * scale))),
                                    std::max(1, static_cast<int>(std::lround(image.height * scale))));
}

// A head and shoulders in white on a coloured disc.
Platform::PixelImage DrawnDefault(Platform::Color ground) {
    Platform::PixelImage image(defaultPixels, defaultPixels);
    // With 128 pixels the centre is 63.5, between the two middle pixels, so the disc is
    // symmetrical.
    const float centre = (defaultPixels - 1) / 2.0f;
    const auto inside = [](float dx, float dy, float rx, float ry) {
        return (dx * dx) / (rx * rx) + (dy * dy) / (ry * ry) <= 1.0f;
    };
    for (int y = 0; y < defaultPixels; ++y)
        for (int x = 0; x < defaultPixels; ++x) {
            const float dx = static_cast<float>(x) - centre, dy = static_cast<float>(y) - centre;
            // Pixels outside the disc are left as the image was created. Skipping them also cuts
            // the shoulders, whose ellipse reaches past the disc's edge.
            if (dx * dx + dy * dy > centre * centre) continue;
            // The head's ellipse is centred 18 rows above the middle and spans offsets -44 to 8;
            // the body's is centred 52 rows below and starts at 16. The 8 rows between them keep
            // the ground colour as a neck gap.
            const bool isHead = inside(dx, dy + 18, 24, 26);
            const bool isBody = inside(dx, dy - 52, 48, 36);
            image.Set(x, y, isHead || isBody ? Platform::Color::Hex(0xFFF8EC) : ground);
        }
    return image;
}

}  // namespace

void ProfilePictures::UseFolder(const Platform::DataFolder* dataFolder) {
    Caches& caches = State();
    // A new sign-in: what is held is shown at once and fetched again once.
    for (auto& [id, entry] : caches.entries) entry.isFresh = false;
    // Accounts whose download failed get another try after each sign-in.
    caches.failed.clear();
    if (dataFolder == nullptr) {
        caches.folder.reset();
        return;
    }
    const std::filesystem::path folder = dataFolder->Root() / cacheFolderName;
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    if (error) {
        Platform::Log::Warning("the picture cache folder cannot be made: " + error.message());
        // A folder from an earlier sign-in must not stay in use when the new one cannot be made,
        // so the cache falls back to memory only.
        caches.folder.reset();
        return;
    }
    caches.folder = folder;
}

// Looks in memory, then on disk, and never on the network. A hit counts as use and protects the
// entry from being dropped. A picture read from disk does not raise the version: nothing has
// changed for the components, and a raise would make them all look again.
std::shared_ptr<Platform::Texture> ProfilePictures::Cached(int32_t userId) {
    Caches& caches = State();
    if (const auto found = caches.entries.find(userId); found != caches.entries.end()) {
        Touch(userId);
        return found->second.texture;
    }
    const std::optional<std::filesystem::path> file = FileOf(userId);
    if (!file) return nullptr;
    std::error_code error;
    if (!std::filesystem::exists(*file, error)) return nullptr;
    std::optional<Platform::PixelImage> image = Platform::LoadImageFile(*file);
    if (!image) {
        std::filesystem::remove(*file, error);  // a damaged copy is fetched again
        return nullptr;
    }
    auto texture = Platform::MakeTexture(Bounded(std::move(*image)));
    caches.entries[userId] = Entry{texture, false};
    Touch(userId);
    return texture;
}

// A failed download counts as fresh too, so it is not asked for again on every look. Freshness is
// stored in the memory entry: once Touch has dropped the entry, the account is downloaded again
// when next looked at.
bool ProfilePictures::IsFresh(int32_t userId) {
    const Caches& caches = State();
    const auto found = caches.entries.find(userId);
    return (found != caches.entries.end() && found->second.isFresh) || caches.failed.contains(userId);
}

// The outcome travels through `into`, shared with the caller so that it outlives the wait. Each
// path sets isDone, and a null texture with an error text means failure. Numbers of 0 and below
// end before any request and are not put among the failed ones.
Platform::Task ProfilePictures::Fetch(Platform::World& world, int32_t userId, std::shared_ptr<Fetched> into) {
    Platform::HttpClient* http = world.GetServices().http;
    if (userId <= 0 || http == nullptr) {
        into->error = userId <= 0 ? "no picture for this account" : "no web access";
        into->isDone = true;
        co_return;
    }
    const std::string address =
        LettrixGame::Utf16ToUtf8(Lettrix::uploadURL) + "/Avatars/" + std::to_string(userId) + ".jpg";
    const Platform::HttpRequest request = http->Get(address);
    const Platform::HttpResponse response = co_await request;
    std::optional<Platform::PixelImage> image;
    if (response.IsOk()) image = Platform::DecodeImage(response.body);
    if (!image || image->IsEmpty()) {
        // The most telling reason wins: the client's own error text first, then the status, as in
        // "HTTP 404", and the decoding message only when the answer itself was fine.
        into->error = !response.error.empty() ? response.error
                      : !response.IsOk()      ? "HTTP " + std::to_string(response.status)
                                              : "the picture cannot be decoded";
        // Makes IsFresh answer true, which stops further downloads until the next UseFolder, a
        // Clear, or a picture given through Replace.
        State().failed.insert(userId);
        into->isDone = true;
        co_return;
    }
    Platform::PixelImage bounded = Bounded(std::move(*image));
    // Written before the texture is made, because the pixels are moved into it on the next line.
    WriteToDisk(userId, bounded);
    into->texture = Platform::MakeTexture(std::move(bounded));
    Remember(userId, into->texture);
    into->isDone = true;
}

// An empty image changes nothing. The disk copy and the texture are made first, since for the
// signed-in user the pixels are finally moved into the shared record. Other accounts leave that
// record alone.
void ProfilePictures::Replace(int32_t userId, const Platform::PixelImage& image) {
    if (image.IsEmpty()) return;
    Platform::PixelImage bounded = Bounded(image);
    WriteToDisk(userId, bounded);
    Remember(userId, Platform::MakeTexture(bounded));
    if (userId == Lettrix::userID && userId > 0)
        Lettrix::userAvatar = std::make_shared<const LettrixGame::Picture>(
            LettrixGame::Picture{bounded.width, bounded.height, std::move(bounded.rgba)});
}

void ProfilePictures::Forget(int32_t userId) {
    Caches& caches = State();
    caches.entries.erase(userId);
    caches.recent.remove(userId);
    if (const std::optional<std::filesystem::path> file = FileOf(userId)) {
        std::error_code error;
        std::filesystem::remove(*file, error);
    }
    // Components notice the change by this number and look again in their next Update.
    ++caches.version;
}

std::uint64_t ProfilePictures::Version() {
    return State().version;
}

// The four textures are drawn at the first call and then shared by all callers. Any variant is
// valid: 5 gives index 1 and -2 gives index 2.
std::shared_ptr<Platform::Texture> ProfilePictures::DefaultPicture(int variant) {
    static const std::array<std::shared_ptr<Platform::Texture>, 4> drawn = {
        Platform::MakeTexture(DrawnDefault(Platform::Color::Hex(0x2A9D8F))),
        Platform::MakeTexture(DrawnDefault(Platform::Color::Hex(0xE76F51))),
        Platform::MakeTexture(DrawnDefault(Platform::Color::Hex(0x6A994E))),
        Platform::MakeTexture(DrawnDefault(Platform::Color::Hex(0xE9C46A))),
    };
    return drawn[static_cast<std::size_t>(std::abs(variant)) % drawn.size()];
}

void ProfilePictures::Clear() {
    Caches& caches = State();
    caches.entries.clear();
    caches.failed.clear();
    caches.recent.clear();
    caches.folder.reset();
    ++caches.version;
}

// The one way in for a picture downloaded or given in this run. The entry is stored before Touch,
// so the list and the map agree when old entries are dropped, and an earlier failure is wiped out.
void ProfilePictures::Remember(int32_t userId, std::shared_ptr<Platform::Texture> texture) {
    Caches& caches = State();
    caches.entries[userId] = Entry{std::move(texture), true};
    caches.failed.erase(userId);
    Touch(userId);
    ++caches.version;
}

// The folder keeps the newest files: past its bound, the oldest are removed.
void ProfilePictures::WriteToDisk(int32_t userId, const Platform::PixelImage& image) {
    // Saving is best effort: without a folder, or when encoding or writing fails, the method
    // returns and the picture is still used from memory.
    const std::optional<std::filesystem::path> file = FileOf(userId);
    if (!file) return;
    const std::optional<std::vector<std::uint8_t>> jpeg = Platform::EncodeJpeg(image);
    if (!jpeg) return;
    const Platform::DataFolder folder(file->parent_path());
    if (!folder.Write(file->filename().string(),
                      std::string_view(reinterpret_cast<const char*>(jpeg->data()), jpeg->size()))) {
        Platform::Log::Warning("a picture could not be cached");
        return;
    }
    std::error_code error;
    std::vector<std::pair<std::filesystem::file_time_type, std::filesystem::path>> files;
    for (const auto& item : std::filesystem::directory_iterator(file->parent_path(), error))
        if (item.path().extension() == ".jpg") files.emplace_back(item.last_write_time(error), item.path());
    if (files.size() <= diskPictures) return;
    // Pairs sort by time first, so the oldest files come to the front.
    std::sort(files.begin(), files.end());
    // Adding on the left avoids an unsigned subtraction. With 203 files the loop removes indexes
    // 0, 1 and 2 and leaves 200.
    for (std::size_t k = 0; k + diskPictures < files.size(); ++k) std::filesystem::remove(files[k].second, error);
}

// The copy must find its own renderer, as the copied pointer would draw on the original's object.
// The reset account and version make it draw at its first Update. The loading flag is cleared
// because the running download belongs to the original; left set, Update would return early for
// good.
std::unique_ptr<Platform::Component> ProfilePicture::Clone() const {
    auto copy = std::make_unique<ProfilePicture>(*this);
    copy->renderer_ = nullptr;
    copy->shownAccount_ = copy->shownStatus_ = -1;
    copy->shownVersion_ = 0;
    copy->isLoading_ = false;
    return copy;
}

void ProfilePicture::Start() {
    // Chosen once, so an opponent without a picture keeps one colour for this component's life;
    // the user and fixed accounts get variant 0.
    defaultVariant_ = whose == Whose::Opponent ? GetWorld().GetRandom().Range(1, 3) : 0;
}

void ProfilePicture::OnEnable() {
    shownAccount_ = -1;  // looked at again: the picture may have changed while hidden
}

int32_t ProfilePicture::Account() const {
    switch (whose) {
        case Whose::User: return Lettrix::userID;
        case Whose::Opponent: return Lettrix::opponentID;
        case Whose::Account: return userId;
    }
    return 0;
}

int32_t ProfilePicture::Status() const {
    switch (whose) {
        case Whose::User: return Lettrix::playerAvatarStatus;
        case Whose::Opponent: return Lettrix::opponentAvatarStatus;
        case Whose::Account: return avatarStatus;
    }
    return AvatarStatus::None;
}

// The renderer is looked up at the first call and added if the object has none, then kept. The
// default picture goes through the same crop and size as a downloaded one.
void ProfilePicture::Show(std::shared_ptr<Platform::Texture> texture, bool isDefault) {
    if (renderer_ == nullptr) renderer_ = Owner().GetComponent<Platform::SpriteRenderer>();
    if (renderer_ == nullptr) renderer_ = &Owner().AddComponent<Platform::SpriteRenderer>();
    Platform::Sprite sprite = Platform::Sprite::Whole(std::move(texture));
    // Cover the square: the shorter side fills it, the longer is cut at both ends.
    const float w = static_cast<float>(sprite.texture->Width()), h = static_cast<float>(sprite.texture->Height());
    // For 256 x 192 the side is 192 and the region starts at x 32, y 0, so 32 columns are lost at
    // each end.
    const float side = std::min(w, h);
    sprite.region = {(w - side) / 2, (h - side) / 2, side, side};
    renderer_->sprite = std::move(sprite);
    renderer_->size = size;
    // Only the user's own real picture is tinted; the drawn default keeps its colours even while
    // the status is Hidden.
    const bool isTinted = !isDefault && whose == Whose::User && Status() == AvatarStatus::Hidden;
    renderer_->color = isTinted ? hiddenTint : Platform::Color{};
    isShowingDefault = isDefault;
}

// Each frame: what should be shown follows the record; a change (of account, of picture state,
// or any picture replaced) is looked at once, and a picture this run has not yet fetched is
// downloaded, one at a time per component.
void ProfilePicture::Update() {
    const bool isOfflineGame = GetWorld().ActiveScene() == gameScene && Lettrix::gameMode != 0;
    // Offline, the opponent is the app's own player or the person beside: no account of theirs.
    const int32_t account = whose == Whose::Opponent && isOfflineGame ? 0 : Account();
    const int32_t status = Status();
    // The usual exit: nothing is looked up or drawn while account, status and version match the
    // last look.
    if (account == shownAccount_ && status == shownStatus_ && shownVersion_ == ProfilePictures::Version()) return;
    // Returns before the new values are recorded, so a change that comes during a download is
    // still seen as one when it ends.
    if (isLoading_) return;
    shownAccount_ = account;
    shownStatus_ = status;
    // Recorded before the lookups below, so a picture replaced later raises the number past this
    // one and is noticed.
    shownVersion_ = ProfilePictures::Version();
    // The user's own picture is fetched in every state but "none"; other people's only when available.
    const bool hasPicture =
        account > 0 && (whose == Whose::User ? status != AvatarStatus::None : status == AvatarStatus::Available);
    // The user's own local copy stands in until the server's comes.
    std::shared_ptr<Platform::Texture> held = hasPicture ? ProfilePictures::Cached(account) : nullptr;
    // Reached also when the user's status is None, so a local copy is shown even for an account
    // with no picture on the server.
    if (!held && whose == Whose::User && Lettrix::userAvatar) {
        Platform::PixelImage local;
        local.width = Lettrix::userAvatar->width;
        local.height = Lettrix::userAvatar->height;
        local.rgba = Lettrix::userAvatar->rgba;
        held = Platform::MakeTexture(std::move(local));
    }
    if (held) Show(held, false);
    else Show(ProfilePictures::DefaultPicture(defaultVariant_), true);
    // Drawing is already done here, so the held or default picture stays visible during the
    // download. An offline game starts no downloads, not even for the user.
    if (!hasPicture || isOfflineGame || ProfilePictures::IsFresh(account)) return;
    // A signed-in user only: the picture server is the game server's.
    if (!Lettrix::isLoggedIn) {
        shownAccount_ = -1;  // looked at again in a later frame
        return;
    }
    StartTask(Load(account));
}

// Marks the component busy for the length of the download and clears the mark before either
// outcome is handled. On success it does not draw: resetting shownAccount_ makes the next Update
// take the texture from the cache.
Platform::Task ProfilePicture::Load(int32_t account) {
    isLoading_ = true;
    auto fetched = std::make_shared<ProfilePictures::Fetched>();
    co_await ProfilePictures::Fetch(GetWorld(), account, fetched);
    isLoading_ = false;
    if (fetched->texture) {
        if (whose == Whose::User) Platform::Log::Debug("UserAvatarLoaded");
        // Fetch has already cached the picture; this second pass is for the shared user picture,
        // which only Replace sets.
        if (whose == Whose::User) ProfilePictures::Replace(account, fetched->texture->Pixels());
        shownAccount_ = -1;
        co_return;
    }
    Platform::Log::Error((whose == Whose::Opponent ? "OpponentAvatar " : "Friend avatar ") + fetched->error);
    if (whose == Whose::User) Lettrix::userAvatar.reset();
    // The component may have moved to another account during the wait; then the default picture
    // must not cover the new one.
    if (Account() == account) Show(ProfilePictures::DefaultPicture(defaultVariant_), true);
    shownVersion_ = ProfilePictures::Version();
}

}  // namespace LettrixClient
