// The controller's start, its end of life, the profile it restores and saves, and the
// operations it offers by name to buttons and to the other screens.
#include "client/ClientLogic.h"
#include "client/ProfilePictures.h"

#include "content/screens/AvatarSaved.h"

#include "shell/AppControl.h"
#include "shell/MakerAddresses.h"
#include "shell/OpenLink.h"

#include "game/DictionaryCache.h"
#include "game/Game.h"
#include "game/GameText.h"
#include "game/SavedGame.h"

#include "engine/ContentFiles.h"

#include "engine/Lettrix.h"

#include "connector/PacketGetMoveTimeOutput.h"
#include "connector/SocketConnector.h"

#include "platform/ClosedByBack.h"
#include "platform/DataFolder.h"
#include "platform/ImageCodecs.h"
#include "platform/Log.h"
#include "platform/SettingsStore.h"

namespace LettrixClient {
namespace {

namespace GameMode = LettrixGame::GameMode;
namespace GameOverStatus = LettrixGame::GameOverStatus;
namespace TableID = LettrixGame::TableID;
using LettrixGame::Lettrix;

// The one path under the data folder for the user's picture: LoadLocalAvatar reads or deletes it
// and SaveAvatar overwrites it, so the two must keep sharing this constant.
constexpr std::string_view avatarFile = "/UserAvatar.jpg";
constexpr std::u16string_view guestName = u"Гость";
constexpr std::u16string_view firstRank = u"Новичок";

// The pointer form of any_cast gives null on a type mismatch instead of throwing. The match is
// exact: a narrow std::string or a bare u"" literal is not a std::u16string, and the operation
// then gets empty text.
std::u16string TextArgument(const std::any& argument) {
    if (const auto* text = std::any_cast<std::u16string>(&argument)) return *text;
    return {};
}

// A scene name passed as a plain literal is stored in the std::any as const char*, not as
// std::string, so both are tried. Anything else, std::string_view included, comes out as an empty
// name.
std::string SceneArgument(const std::any& argument) {
    if (const auto* name = std::any_cast<std::string>(&argument)) return *name;
    if (const auto* literal = std::any_cast<const char*>(&argument)) return *literal;
    return {};
}

}  // namespace

ClientLogic::ClientLogic() = default;
ClientLogic::~ClientLogic() = default;

void ClientLogic::Awake() {
    RegisterOperations();
}

void ClientLogic::RegisterOperations() {
    // Adapts a method without parameters to the operation signature by dropping the argument. The
    // stored lambda outlives this call, so it copies the method pointer; it also holds this, which
    // ties the operation to this controller.
    const auto plain = [this](std::string name, void (ClientLogic::*operation)()) {
        RegisterOperation(std::move(name), [this, operation](const std::any&) { (this->*operation)(); });
    };
    // Registered as a task operation because LoadLevel's result is handed back to whoever runs the
    // operation, instead of being started here with StartTask.
    RegisterTaskOperation("LoadLevel", [this](const std::any& name) { return LoadLevel(SceneArgument(name)); });
    plain("StartOfflineGame", &ClientLogic::StartOfflineGame);
    plain("AskNewGame", &ClientLogic::AskNewGame);
    plain("AskLeaveGame", &ClientLogic::AskLeaveGame);
    plain("ContinueSavedGame", &ClientLogic::ContinueSavedGame);
    plain("DropSavedGame", &ClientLogic::DropSavedGame);
    plain("LoadAvatarEditor", &ClientLogic::LoadAvatarEditor);
    plain("LoadMenuThenOnline", &ClientLogic::LoadMenuThenOnline);
    // The picture may come as a byte vector or as a string already holding the bytes; both reach
    // UploadAvatar as a std::string, which can carry zero bytes because its length is given by the
    // iterators.
    RegisterOperation("UploadAvatar", [this](const std::any& bytes) {
        if (const auto* jpeg = std::any_cast<std::vector<std::uint8_t>>(&bytes))
            StartTask(UploadAvatar(std::string(jpeg->begin(), jpeg->end())));
        else if (const auto* text = std::any_cast<std::string>(&bytes)) StartTask(UploadAvatar(*text));
        else Platform::Log::Warning("UploadAvatar: the argument is not JPEG bytes");
    });
    RegisterOperation("ShowMessage", [this](const std::any& text) { ShowMessage(TextArgument(text)); });
    RegisterOperation("ShowNoWord", [this](const std::any& word) { ShowNoWord(TextArgument(word)); });
    RegisterOperation("SuggestWord", [this](const std::any&) { SuggestWord(); });
    plain("DeactivateAllWindows", &ClientLogic::DeactivateAllWindows);
    plain("ShowIngameMenu", &ClientLogic::ShowIngameMenu);
    plain("ShowOnlineMenu", &ClientLogic::ShowOnlineMenu);
    plain("ShowLoginMenu", &ClientLogic::ShowLoginMenu);
    plain("ShowAds", &ClientLogic::ShowAds);
    plain("ShowOpponentActions", &ClientLogic::ShowOpponentActions);
    plain("ShowOpponentFriendActions", &ClientLogic::ShowOpponentFriendActions);
    plain("ShowFriendActionsWindow", &ClientLogic::ShowFriendActionsWindow);
    // An argument that is not exactly int32_t falls back to index 0, so the window still opens.
    // RemoveFriendByNum below is stricter and does nothing in that case.
    RegisterOperation("ShowRemoveFriend", [this](const std::any& index) {
        const auto* value = std::any_cast<int32_t>(&index);
        ShowRemoveFriend(value != nullptr ? *value : 0);
    });
    plain("ShowRateWindow", &ClientLogic::ShowRateWindow);
    plain("Rate", &ClientLogic::Rate);
    plain("Zentrik", &ClientLogic::Zentrik);
    plain("ExitGame", &ClientLogic::ExitGame);
    plain("SaveUserInfo", &ClientLogic::SaveUserInfo);
    plain("SaveAvatar", &ClientLogic::SaveAvatar);
    // An argument that is not a bool counts as lost focus, for which OnApplicationFocus does
    // nothing.
    RegisterOperation("OnApplicationFocus", [this](const std::any& hasFocus) {
        const auto* value = std::any_cast<bool>(&hasFocus);
        OnApplicationFocus(value != nullptr && *value);
    });
    plain("OnApplicationQuit", &ClientLogic::OnApplicationQuit);

    plain("GoOnline", &ClientLogic::GoOnline);
    plain("CancelWaitingForTable", &ClientLogic::CancelWaitingForTable);
    plain("StartOnlineGame", &ClientLogic::StartOnlineGame);
    // A turn of another type is dropped without a message, since there is no sensible default move
    // to send.
    RegisterOperation("SendPlayerTurn", [this](const std::any& turn) {
        if (const auto* move = std::any_cast<LettrixGame::Turn>(&turn)) SendPlayerTurn(*move);
    });
    RegisterOperation("SendBotTurn", [this](const std::any& turn) {
        if (const auto* move = std::any_cast<LettrixGame::Turn>(&turn)) SendBotTurn(*move);
    });
    plain("Surrender", &ClientLogic::Surrender);
    plain("GetRevenge", &ClientLogic::GetRevenge);
    plain("SkipRevenge", &ClientLogic::SkipRevenge);
    plain("SimulateOpponentTurn", &ClientLogic::SimulateOpponentTurn);
    // Spelling out std::pair in the first entry lets the compiler deduce the list's element type;
    // the braces after it convert to that type. The capture task = task copies the method pointer,
    // since the list is gone once the loop ends.
    for (const auto& [name, task] : {std::pair{"ConnectAuth", &ClientLogic::ConnectAuth},
                                     {"AuthByHash", &ClientLogic::AuthByHash},
                                     {"AuthByMail", &ClientLogic::AuthByMail},
                                     {"AutoReg", &ClientLogic::AutoReg},
                                     {"CheckVersion", &ClientLogic::CheckVersion},
                                     {"LogInMail", &ClientLogic::LogInMail},
                                     {"RegMail", &ClientLogic::RegMail},
                                     {"FindGame", &ClientLogic::FindGame}}) {
        RegisterTaskOperation(name, [this, task = task](const std::any&) { return (this->*task)(); });
    }
    plain("LogIn", &ClientLogic::LogIn);
    plain("RegByMail", &ClientLogic::RegByMail);
    plain("LogOut", &ClientLogic::LogOut);
    RegisterOperation("SetUserName", [this](const std::any& text) { SetUserName(TextArgument(text)); });
    RegisterOperation("SetMail", [this](const std::any& text) { SetMail(TextArgument(text)); });
    RegisterOperation("SetPassword", [this](const std::any& text) { SetPassword(TextArgument(text)); });
    RegisterOperation("ConfirmPassword", [this](const std::any& text) { ConfirmPassword(TextArgument(text)); });
    // These methods return nothing, so they go through plain; the ones in the loop above return
    // tasks and need the other registration.
    for (const auto& [name, operation] : {std::pair{"ChangeUserName", &ClientLogic::ChangeUserName},
                                          {"FriendsGet", &ClientLogic::FriendsGet},
                                          {"InviteFriend", &ClientLogic::InviteFriend},
                                          {"AddFriend", &ClientLogic::AddFriend},
                                          {"DontAddFriend", &ClientLogic::DontAddFriend},
                                          {"RemoveFriend", &ClientLogic::RemoveFriend},
                                          {"AddLike", &ClientLogic::AddLike},
                                          {"PlayWithFriend", &ClientLogic::PlayWithFriend},
                                          {"AcceptPlayWithFriend", &ClientLogic::AcceptPlayWithFriend},
                                          {"DeclinePlayWithFriend", &ClientLogic::DeclinePlayWithFriend}})
        plain(name, operation);
    // With an address: the offer by e-mail; without: the offer to the current opponent.
    RegisterOperation("InviteByMail", [this](const std::any& mail) {
        if (const auto* text = std::any_cast<std::u16string>(&mail)) InviteByMail(*text);
        else InviteByMail();
    });
    // No fallback index here: without a real int32_t nobody is removed, as a default of 0 would
    // remove the first entry.
    RegisterOperation("RemoveFriendByNum", [this](const std::any& index) {
        if (const auto* value = std::any_cast<int32_t>(&index)) RemoveFriendByNum(*value);
    });
}

// The order matters. The older controller must save before RestoreProfile reads the store, and the
// profile and picture must be in place before GoOnline. The counters are static members of Lettrix
// that outlive a controller, so each new one resets them.
void ClientLogic::Start() {
    const bool isAppStart = RetireOlderController();
    Lettrix::userHasLike = false;
    Lettrix::scores = 0;
    Lettrix::opponentScores = 0;
    // The frame rate is capped at 30 by the program's frame loop.
    LettrixShell::KeepScreenAwake();
    // Wiping comes after the older controller's save and before RestoreProfile, so the save cannot
    // bring old values back. With "UserName" gone, RestoreProfile yields the guest defaults and
    // LoadLocalAvatar deletes the stored picture.
    if (deleteAllSettings)
        if (Platform::SettingsStore* settings = GetWorld().GetServices().settings) settings->DeleteAll();
    RestoreProfile();
    LoadLocalAvatar();
    ProfilePictures::UseFolder(GetWorld().GetServices().dataFolder);
    // A picture saved in the editor is everywhere at once, before its upload has finished.
    LettrixScreens::SetAvatarSavedHook(&ProfilePictures::Replace);
    Lettrix::win = 0;
    Lettrix::defeat = 0;
    BuildDictionaries();
    KeepSharedWindows();
    MarkCrossPromotionWindows();
    // Offered only if no earlier controller was found. Coming back to the menu from a game or
    // through a reconnect therefore does not bring the question up again.
    if (isAppStart) OfferSavedGame();
    GoOnline();
}

// The cross-promotion's windows, where the screen has them, close with the Back key first.
void ClientLogic::MarkCrossPromotionWindows() {
    // An ObjectRef gives null where the current screen lacks the window, and that window is
    // skipped. The component check keeps a window from getting a second ClosedByBack.
    for (const ObjectRef* window : {&crospromoPush, &crospromoV})
        if (Platform::GameObject* object = window->get(); object && !object->GetComponent<Platform::ClosedByBack>())
            object->AddComponent<Platform::ClosedByBack>();
}

// Exactly one controller: a kept one from before (under its own name, or renamed for a
// reconnect) gives up its online game and goes.
bool ClientLogic::RetireOlderController() {
    // Returns true if this is the first controller, which Start takes as the start of the app.
    Platform::World& world = GetWorld();
    // This object steps out of the way under a temporary name, so the search for "Client" finds
    // the kept controller rather than this one. The final name is set at the end, after the
    // search.
    Owner().name = "!";
    Platform::GameObject* older = world.Find("Client");
    if (older == nullptr) older = world.Find("Reconnect");
    const bool isFirst = older == nullptr || older == &Owner();
    if (!isFirst) {
        // Sent by operation name, so it relies on the older controller having registered its
        // operations in Awake.
        older->SendMessage("Surrender");
        // Its end-of-life save would come only at the end of this frame, after this controller
        // has read the store; what the player earned since the last save would be lost.
        if (auto* olderLogic = older->GetComponent<ClientLogic>()) {
            olderLogic->SaveUserInfo();
            olderLogic->SaveAvatar();
        }
        world.Destroy(*older);
    }
    Owner().name = "Client";
    return isFirst;
}

// Reads the same keys that SaveUserInfo writes; a key added to one belongs in the other. Missing
// keys give a guest of the first rank with zero likes, experience and friends.
void ClientLogic::RestoreProfile() {
    Platform::SettingsStore* settings = GetWorld().GetServices().settings;
    // Without a store only the name and rank are set; the numbers keep whatever values the static
    // members already have.
    if (settings == nullptr) {
        Lettrix::userName = std::u16string(guestName);
        Lettrix::playerRank = std::u16string(firstRank);
        return;
    }
    Lettrix::userName = settings->GetString("UserName", guestName);
    Lettrix::playerLikes = settings->GetInt("UserLikes", 0);
    Lettrix::userExp = settings->GetInt("UserExp", 0);
    Lettrix::playerRank = settings->GetString("UserRank", firstRank);
    Lettrix::friendsCount = settings->GetInt("FriendsCount", 0);
}

// On every early return Lettrix::userAvatar keeps its previous value, so a failed load does not
// clear a picture already in memory.
void ClientLogic::LoadLocalAvatar() {
    const Platform::Services& services = GetWorld().GetServices();
    if (services.dataFolder == nullptr) return;
    // A picture left over from an account whose profile is gone belongs to nobody.
    if (services.settings == nullptr || !services.settings->HasKey("UserName")) services.dataFolder->Delete(avatarFile);
    if (!services.dataFolder->Exists(avatarFile)) return;
    const std::optional<std::string> bytes = services.dataFolder->Read(avatarFile);
    // A failed read and a failed decode both leave image empty, so the one check below covers
    // them.
    const std::optional<Platform::PixelImage> image =
        bytes ? Platform::DecodeJpeg(std::span(reinterpret_cast<const std::uint8_t*>(bytes->data()), bytes->size()))
              : std::nullopt;
    if (!image) {
        Platform::Log::Warning("the local picture cannot be decoded");
        return;
    }
    // The picture is shared as const and replaced whole: code still holding the old pointer keeps
    // a valid, unchanged picture.
    Lettrix::userAvatar =
        std::make_shared<const LettrixGame::Picture>(LettrixGame::Picture{image->width, image->height, image->rgba});
    Platform::Log::Debug("LocalAvatarExistsAndLoaded");
}

// The tries hold the computer's word list, and the word check reads the full list; built once
// per process.
void ClientLogic::BuildDictionaries() {
    // Lettrix::dict marks the work as done, and it is set only when the full list was obtained. If
    // that list was missing, the next controller's Start tries again.
    if (Lettrix::dict.has_value()) return;
    if (!dictionaryBot) dictionaryBot = LettrixGame::ShippedWordList(LettrixGame::botWordListFile);
    if (!dictionary) dictionary = LettrixGame::ShippedWordList(LettrixGame::fullWordListFile);
    LettrixGame::UseDictionary(dictionaryBot);
    if (dictionary) Lettrix::dict = *dictionary;
}

// The controller survives scene changes, and the shared windows it refers to must survive with it.
// Once kept, they no longer go away with their scene, so OnDestroy destroys the same five; keep
// the two lists equal.
void ClientLogic::KeepSharedWindows() {
    Platform::World& world = GetWorld();
    for (const ObjectRef* kept : {&actionWindows, &waitWindow, &failWindow, &loadingScreen, &noWordWindow})
        if (Platform::GameObject* object = kept->get()) world.KeepOnLoad(*object);
    world.KeepOnLoad(Owner());
}

void ClientLogic::OnDestroy() {
    if (sConnector) sConnector->Kill();
    // Saves only when the menu is the active scene. A controller replaced by a newer one is saved
    // explicitly in RetireOlderController. IsOnScreen is false without a world, so the GetWorld
    // calls inside the saves are not reached then.
    if (IsOnScreen(menuScene)) {
        SaveUserInfo();
        SaveAvatar();
    }
    // The world may already be gone at this point, hence GetWorldOrNull; without it there is
    // nothing left to destroy the windows through.
    Platform::World* world = GetWorldOrNull();
    if (world == nullptr) return;
    for (const ObjectRef* kept : {&waitWindow, &failWindow, &loadingScreen, &noWordWindow, &actionWindows})
        if (Platform::GameObject* object = kept->get()) world->Destroy(*object);
}

void ClientLogic::SaveUserInfo() {
    Platform::SettingsStore* settings = GetWorld().GetServices().settings;
    if (settings == nullptr) return;
    // A game on one device shows the left player's name as the user's; the account keeps its own.
    const std::optional<std::u16string>& name = accountName_ ? accountName_ : Lettrix::userName;
    settings->SetString("UserName", name.value_or(std::u16string(guestName)));
    settings->SetInt("UserLikes", Lettrix::playerLikes);
    settings->SetInt("UserExp", Lettrix::userExp);
    settings->SetString("UserRank", Lettrix::playerRank.value_or(std::u16string(firstRank)));
    settings->SetInt("FriendsCount", Lettrix::friendsCount);
    Platform::Log::Debug("User information was saved");
}

// With no picture in memory it returns quietly and leaves the file on disk untouched. Failure to
// encode or to write is only logged, so callers cannot tell whether the save worked.
void ClientLogic::SaveAvatar() {
    Platform::DataFolder* folder = GetWorld().GetServices().dataFolder;
    if (!Lettrix::userAvatar || folder == nullptr) return;
    Platform::PixelImage image;
    image.width = Lettrix::userAvatar->width;
    image.height = Lettrix::userAvatar->height;
    image.rgba = Lettrix::userAvatar->rgba;
    const std::optional<std::vector<std::uint8_t>> jpeg = Platform::EncodeJpeg(image);
    if (!jpeg ||
        !folder->Write(avatarFile, std::string_view(reinterpret_cast<const char*>(jpeg->data()), jpeg->size()))) {
        Platform::Log::Warning("the user's picture could not be saved");
        return;
    }
    Platform::Log::Debug("User avatar was saved");
}

// Lettrix::gameMode must be set before this call, because it decides whose name is shown.
void ClientLogic::StartOfflineGame() {
    banner.SetActive(false);
    if (Lettrix::gameMode == GameMode::TwoOnOneDevice) {
        // Remembered only once. On a second two-player start userName already holds "Player1"'s
        // name, and copying it again would lose the account's name and let SaveUserInfo store the
        // wrong one.
        if (!accountName_) accountName_ = Lettrix::userName;
        Platform::SettingsStore* settings = GetWorld().GetServices().settings;
        Lettrix::userName = settings != nullptr ? settings->GetString("Player1", u"") : u"";
    }
    StartTask(LoadLevel(gameScene));
}

// Throwing a running game away (a new game, leaving it) is asked by the game screen first; an
// online game so given up is lost at the server.
void ClientLogic::AskNewGame() {
    DeactivateAllWindows();
    // Runs either at once or after the player's answer, so it looks the game screen up again
    // instead of keeping the pointer found below, which may be stale by then.
    const auto startNew = [this] {
        LettrixGame::Game* screen = FindGameScreen();
        if (screen != nullptr) screen->Abandon();
        if (Lettrix::gameMode == LettrixGame::GameMode::Online) {
            // The old game's end comes on this board while the new opponent is looked for.
            if (screen != nullptr) screen->GiveUp();
            else Surrender();
            StartOnlineGame();
        } else {
            // Loads the scene directly rather than through StartOfflineGame, so the names chosen
            // for the running game stay as they are.
            StartTask(LoadLevel(gameScene));
        }
    };
    // Outside the game scene there is no game to lose, so no question is put and the action runs
    // immediately.
    LettrixGame::Game* screen = IsOnScreen(gameScene) ? FindGameScreen() : nullptr;
    if (screen != nullptr) screen->AskThen(LettrixGame::Question::NewGame, startNew);
    else startNew();
}

void ClientLogic::AskLeaveGame() {
    DeactivateAllWindows();
    // Unlike startNew, this calls Surrender whatever the game mode, and does so before the menu
    // starts loading.
    const auto leave = [this] {
        if (LettrixGame::Game* screen = FindGameScreen()) screen->Abandon();
        Surrender();
        StartTask(LoadLevel(menuScene));
    };
    LettrixGame::Game* screen = IsOnScreen(gameScene) ? FindGameScreen() : nullptr;
    if (screen != nullptr) screen->AskThen(LettrixGame::Question::LeaveGame, leave);
    else leave();
}

void ClientLogic::OfferSavedGame() {
    Platform::DataFolder* folder = GetWorld().GetServices().dataFolder;
    if (folder == nullptr) return;
    const std::optional<LettrixGame::SavedGame> saved = LettrixGame::LoadSavedGame(*folder);
    // An empty result is handled the same way whatever its cause: the file is deleted and the menu
    // opens without a question.
    if (!saved) {
        LettrixGame::DeleteSavedGame(*folder);  // a damaged file is not offered again
        return;
    }
    const std::u16string score =
        LettrixGame::NumberText(saved->leftScore) + u" : " + LettrixGame::NumberText(saved->rightScore);
    // A game against the computer shows just the score, left side first. Other modes put the score
    // between the two names: "Anna  3 : 5  Boris" for a left score of 3 and a right score of 5.
    const std::u16string which = saved->gameMode == LettrixGame::GameMode::AgainstComputer
                                     ? u"Против компьютера, счёт " + score
                                     : saved->leftName + u"  " + score + u"  " + saved->rightName;
    if (Platform::GameObject* window = resumeWindow.get())
        if (Platform::GameObject* text = window->FindChild("Text"))
            if (auto* label = text->GetComponent<Platform::TextLabel>()) label->text = which;
    // The window opens even if its label was not found. It goes up together with blockRect, and
    // both answers, ContinueSavedGame and DropSavedGame, must take the pair down again.
    resumeWindow.SetActive(true);
    blockRect.SetActive(true);
}

void ClientLogic::ContinueSavedGame() {
    resumeWindow.SetActive(false);
    blockRect.SetActive(false);
    Platform::DataFolder* folder = GetWorld().GetServices().dataFolder;
    // The file is read afresh, as OfferSavedGame kept nothing of it but the label text. If it can
    // no longer be loaded, the player simply stays on the menu with the windows closed.
    std::optional<LettrixGame::SavedGame> saved =
        folder != nullptr ? LettrixGame::LoadSavedGame(*folder) : std::nullopt;
    if (!saved) return;
    // The settings are copied out before the std::move below, after which saved must not be read.
    // They also have to precede StartOfflineGame, which checks gameMode to decide on the left
    // player's name.
    Lettrix::gameMode = saved->gameMode;
    Lettrix::gameType = saved->gameType;
    Lettrix::difficulty = saved->difficulty;
    Lettrix::turnTime = saved->turnTime;
    // The resume request is placed before the game scene begins loading.
    LettrixGame::RequestResume(std::move(*saved));
    StartOfflineGame();
}

void ClientLogic::DropSavedGame() {
    resumeWindow.SetActive(false);
    blockRect.SetActive(false);
    if (Platform::DataFolder* folder = GetWorld().GetServices().dataFolder) LettrixGame::DeleteSavedGame(*folder);
}

// Undoes the name swap of StartOfflineGame. The exchange also empties accountName_, so
// SaveUserInfo goes back to userName and the next two-player game remembers the account's name
// anew. Calling it without a swap changes nothing.
void ClientLogic::RestoreAccountName() {
    if (!accountName_) return;
    Lettrix::userName = std::exchange(accountName_, std::nullopt);
}

void ClientLogic::LoadAvatarEditor() {
    StartTask(LoadLevel(avatarEditorScene));
}

void ClientLogic::LoadMenuThenOnline() {
    Lettrix::isLoggedIn = false;
    // The new menu's controller looks for this name second, after "Client". Finding it, that
    // controller retires this one and does not take itself for the first of the app.
    Owner().name = "Reconnect";
    StartTask(LoadLevel(menuScene));
}

void ClientLogic::OnApplicationFocus(bool hasFocus) {
    // The move time is asked for only on regaining focus, with a connector, on the game screen and
    // at a table; otherwise the request would have no game to refer to.
    if (!hasFocus || !sConnector || !IsOnScreen(gameScene) || tableID == TableID::None) return;
    sConnector->Send(LettrixGame::PacketGetMoveTimeOutput(tableID));
}

void ClientLogic::OnApplicationQuit() {
    if (sConnector) {
        // A running online game stays with the server, which keeps the seat a while: the next
        // start rejoins it. A finished one (its rematch offer) is given up as before.
        if (IsOnScreen(gameScene) && !IsOnlineGameRunning()) Surrender();
        sConnector->Kill();
    }
}

// Running means online, seated at a table and not yet decided. The comparison relies on the order
// of the GameOverStatus values: Draw and everything above it count as finished, everything below
// as still in play.
bool ClientLogic::IsOnlineGameRunning() const {
    return Lettrix::gameMode == GameMode::Online && tableID > TableID::None &&
           Lettrix::gameOverStatus < GameOverStatus::Draw;
}

// Does nothing if no table was stored or there is no store, so it can be called repeatedly.
void ClientLogic::ForgetStoredTable() {
    Platform::SettingsStore* settings = GetWorld().GetServices().settings;
    if (settings != nullptr && settings->HasKey("TableID")) settings->DeleteKey("TableID");
}

void ClientLogic::ExitGame() {
    LettrixShell::Quit();
}

void ClientLogic::Rate() {
    // Written before the link opens; without a store the page opens all the same.
    if (Platform::SettingsStore* settings = GetWorld().GetServices().settings) settings->SetInt("Lounches", 53);
    LettrixShell::OpenLink(GetWorld(), LettrixShell::ShippedMakerAddresses().appStorePage);
}

void ClientLogic::Zentrik() {
    LettrixShell::OpenLink(GetWorld(), LettrixShell::ShippedMakerAddresses().makerStorePage);
}

// Answers false when there is no world, which lets OnDestroy ask even while the world is going
// away.
bool ClientLogic::IsOnScreen(std::string_view scene) const {
    const Platform::World* world = GetWorldOrNull();
    return world != nullptr && world->ActiveScene() == scene;
}

}  // namespace LettrixClient
