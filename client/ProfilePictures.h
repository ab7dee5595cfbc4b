// Profile pictures by account number: downloaded from the picture server at
// uploadURL + "/Avatars/" + id + ".jpg", kept in a bounded memory cache and a bounded folder of
// JPEG files in the data folder, and shown by `ProfilePicture` components (the menu's player
// card, both plates of the game screen, the friends list's rows). A new picture of one account
// (the editor's result) replaces it everywhere at once through `Replace`. Main thread only.
#pragma once
#include "platform/Component.h"
#include "platform/PixelImage.h"
#include "platform/Texture.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

namespace Platform {
class DataFolder;
class SpriteRenderer;
class World;
}  // namespace Platform

namespace LettrixClient {

class ProfilePictures {
public:
    ProfilePictures() = delete;  // process-wide, like the shared record

    static constexpr std::size_t memoryPictures = 64;  // textures held in memory, least recently used go first
    static constexpr std::size_t diskPictures = 200;   // JPEG files kept in the cache folder
    static constexpr int largestSidePixels = 256;      // a downloaded picture is scaled down to this

    // The outcome of one download.
    struct Fetched {
        bool isDone = false;
        std::shared_ptr<Platform::Texture> texture;  // null on failure
        std::string error;                           // why it failed
    };

    // Where the disk cache lives: "Avatars" in the data folder. Without it only memory is used.
    // Called at each sign-in: every held picture is downloaded again once.
    static void UseFolder(const Platform::DataFolder* dataFolder);

    // The picture held for the account (memory, then disk), or null.
    static std::shared_ptr<Platform::Texture> Cached(int32_t userId);
    // Whether this run of the app has already downloaded (or been given) the account's picture.
    static bool IsFresh(int32_t userId);
    // Downloads the account's picture (always, even when one is held) and caches it; `into`
    // tells the outcome. Fails at once for an account number that has no picture server side
    // (0 or a computer player's negative number).
    static Platform::Task Fetch(Platform::World& world, int32_t userId, std::shared_ptr<Fetched> into);

    // The account's picture is now `image`, everywhere at once: the cache, the disk copy and every
    // `ProfilePicture` that shows that account (the next frame draws it). For the signed-in
    // user it is also the shared user picture that the controller saves as the local copy.
    static void Replace(int32_t userId, const Platform::PixelImage& image);
    // Forgets the account's picture (a download said there is none any more).
    static void Forget(int32_t userId);

    // Counts changes of any account's picture, so a component sees a `Replace` at once.
    static std::uint64_t Version();
    // The drawn picture for someone without one; `variant` chooses among a few colours.
    static std::shared_ptr<Platform::Texture> DefaultPicture(int variant = 0);

    // For tests: empties the memory cache and forgets the folder.
    static void Clear();

private:
    static void Remember(int32_t userId, std::shared_ptr<Platform::Texture> texture);
    static void WriteToDisk(int32_t userId, const Platform::PixelImage& image);
};

// Shows one account's picture on its object's SpriteRenderer, at `size` world units, falling back
// to the drawn default picture. It follows the shared record: the user's own account, the current
// opponent, or a fixed account (a friend's row).
class ProfilePicture : public Platform::Component {
public:
    enum class Whose { User, Opponent, Account };
    std::unique_ptr<Platform::Component> Clone() const override;
    Whose whose = Whose::Account;
    int32_t userId = 0;            // for Whose::Account
    int32_t avatarStatus = 0;      // for Whose::Account: the friend's picture state
    Platform::Vector2 size{1, 1};  // drawn size, world units
    bool isShowingDefault = true;  // no downloaded picture is shown

    void Start() override;
    void Update() override;
    void OnEnable() override;

private:
    int32_t Account() const;
    int32_t Status() const;
    void Show(std::shared_ptr<Platform::Texture> texture, bool isDefault);
    Platform::Task Load(int32_t account);

    Platform::SpriteRenderer* renderer_ = nullptr;
    int32_t shownAccount_ = -1;
    int32_t shownStatus_ = -1;
    std::uint64_t shownVersion_ = 0;
    bool isLoading_ = false;
    int defaultVariant_ = 0;
};

}  // namespace LettrixClient
