// The app's one long-lived controller on the scene object "Client": restores and saves the
// user's profile, moves the app between its screens behind the loading screen, owns the windows
// that survive screen changes, and once a frame applies the next message the network side has
// received and turns the shared record's flags and turn queues into screen changes, windows and
// short messages. It runs on the main thread, the only writer of the record.
#pragma once
#include "client/ObjectRef.h"
#include "client/ServerAddress.h"
#include "client/ServerAnswers.h"

#include "game/GameClient.h"

#include "engine/SocialRecords.h"
#include "engine/Turn.h"

#include "platform/Component.h"
#include "platform/TextLabel.h"
#include "platform/World.h"

#include <memory>
#include <optional>
#include <span>
#include <string>

namespace Platform {
class CredentialStore;
class SettingsStore;
}  // namespace Platform

namespace LettrixGame {
class Game;
class PacketBaseOutput;
class SocketConnector;
}  // namespace LettrixGame

namespace LettrixClient {

inline constexpr const char* menuScene = "NewMenu";
inline constexpr const char* gameScene = "Game";
inline constexpr const char* avatarEditorScene = "RealAvatarEditor";

// A button of the game-over window: child 0 the normal look, child 1 the greyed-out one.
void SetButtonEnabled(Platform::GameObject& button, bool isEnabled);

// The version text read as a 32-bit float, times 100, truncated ("1.17" gives 116).
std::int32_t VersionNumber(std::string_view text);
// Moves credentials an older app kept among the ordinary settings into the credential store.
void MigrateCredentials(Platform::SettingsStore* settings, Platform::CredentialStore* credentials);

class ClientLogic : public Platform::Component, public LettrixGame::GameClient {
public:
    ClientLogic();
    ~ClientLogic() override;

    // Set up with the screen.
    std::string bundleVersion = "1.0";
    bool testOnLocalServer = false;
    bool deleteAllSettings = false;
    ObjectRef waitWindow, failWindow, playOnlineMenu, mainMenu, playInviteWindow, loadingScreen, noWordWindow,
        friendActionsWindow, friendInviteWindow, opponentActions, opponentFriendActions, message, actionWindows,
        offline, online, noConnect, regMenu, logMenu, waitForAnswer, logInMenu, regByMailMenu, logOut, exit, inGameMenu,
        blockRect, oldVersion, connectOtherDevice, rateWindow, removeFriend;
    ObjectRef resumeWindow;  // the offer to continue an offline game the app was closed in
    std::shared_ptr<const std::u16string> dictionary, dictionaryBot;  // the word lists
    ObjectRef banner, crospromoV, crospromoPush;

    // Run-time state.
    std::unique_ptr<LettrixGame::SocketConnector> sConnector;  // absent until the first connect; owns its worker thread
    LettrixGame::Game* game = nullptr;                         // cached; looked up again when gone
    int32_t tableID = 0;
    Platform::TextLabel* showString = nullptr;
    std::shared_ptr<Platform::SceneLoading> op;
    int32_t removedFriendI = 0;
    bool noConnection = true;
    bool logInByMail = false;

    void Awake() override;
    void Start() override;
    void Update() override;
    void OnDestroy() override;

    // Screens.
    Platform::Task LoadLevel(std::string name);
    void StartOfflineGame();
    // The in-game menu's "Новая игра" and "Выйти в меню": a running game asks first.
    void AskNewGame();
    void AskLeaveGame();
    // The offer of a saved offline game: continue it, or drop it.
    void ContinueSavedGame();
    void DropSavedGame();
    void LoadAvatarEditor();
    void LoadMenuThenOnline();
    // The new profile picture, JPEG bytes, to the picture server (UploadAvatar.cpp).
    Platform::Task UploadAvatar(std::string jpeg);

    // Windows and messages.
    void ShowMessage(const std::u16string& text) override;
    void ShowNoWord(const std::u16string& word) override;
    // The refused word of the no-word window to the server's suggestions, where there is a session.
    void SuggestWord();
    void DeactivateAllWindows() override;
    void ShowIngameMenu();
    void ShowOnlineMenu();
    void ShowLoginMenu();
    void ShowAds();
    void ShowOpponentActions();
    void ShowOpponentFriendActions();
    void ShowFriendActionsWindow();
    void ShowRemoveFriend(int32_t index);
    void ShowRateWindow() override;
    void Rate();
    void Zentrik();
    void ExitGame();

    // The profile.
    void SaveUserInfo();
    void SaveAvatar();

    // App lifecycle, called by the program around the app.
    void OnApplicationFocus(bool hasFocus);
    void OnApplicationQuit();

    // Connection and sign-in (ConnectAuth.cpp).
    void GoOnline();
    Platform::Task ConnectAuth();
    Platform::Task AuthByHash();
    Platform::Task AuthByMail();
    Platform::Task AutoReg();
    Platform::Task CheckVersion();
    Platform::Task LogInMail();
    Platform::Task RegMail();
    void LogIn();
    void RegByMail();
    void LogOut();
    void SetUserName(const std::u16string& text);
    void SetMail(const std::u16string& text);
    void SetPassword(const std::u16string& text);
    void ConfirmPassword(const std::u16string& text);
    bool IsConnectTaskRunning() const { return isConnectTaskRunning_; }

    // Online play (OnlinePlay.cpp).
    Platform::Task FindGame();
    void CancelWaitingForTable();
    void StartOnlineGame();
    void SendPlayerTurn(const LettrixGame::Turn& turn) override;
    void SendBotTurn(const LettrixGame::Turn& turn);
    void Surrender() override;
    void GetRevenge();
    void SkipRevenge();
    void SimulateOpponentTurn() override;

    // The display name, friends, invitations and likes (Social.cpp).
    void ChangeUserName();
    void FriendsGet();
    void InviteFriend();
    void AddFriend();
    void DontAddFriend();
    void InviteByMail(const std::u16string& mail);
    void InviteByMail();
    void RemoveFriend();
    void RemoveFriendByNum(int32_t index);
    void AddLike();
    void PlayWithFriend();
    void AcceptPlayWithFriend();
    void DeclinePlayWithFriend();

    // The account's own name while a game on one device shows the left player's name instead.
    const std::optional<std::u16string>& AccountName() const { return accountName_; }

private:
    // False when there was an older controller, so this is not the app's start.
    bool RetireOlderController();
    void OfferSavedGame();
    void RestoreProfile();
    void LoadLocalAvatar();
    void BuildDictionaries();
    void KeepSharedWindows();
    void MarkCrossPromotionWindows();
    void RegisterOperations();

    // The per-frame loop, step by step; the first returns false when the rest of the frame's
    // loop is skipped.
    void ApplyNextServerMessage();
    bool HandleBackKey();
    void ShowConnectionState();
    void StartTableIfReady();
    void ShowPlayInvite();
    void ApplyQueuedTurn();
    void ShowFriendInvite();
    void ShowRepeatedLike();
    void ShowRematchRefused();
    void ShowRefusedWord();
    std::u16string lastSentWord_;  // the word of the last own move sent: a refusal names no word
    std::u16string refusedWord_;   // the no-word window's word

    LettrixGame::Game* FindGameScreen();
    void ShowPlatePictures();
    Platform::Task RunServerBotTurn();
    Platform::Task RunRevengeRequest();
    // Sends the request and waits until the main loop has applied one of its answers, or for
    // `seconds` of game time; `wait` tells which answer came. The request's bytes are taken
    // before the first wait, so a temporary request is fine.
    Platform::Task Ask(const LettrixGame::PacketBaseOutput& request, std::span<const LettrixGame::PacketTypeID> answers,
                       double seconds, std::shared_ptr<ServerAnswers::Wait>& wait);
    // Every sign-in form's exchange: the signed-in flags cleared, the request sent, the account's
    // data or a refusal awaited; isSignedIn tells whether the server signed the user in.
    Platform::Task SignIn(const LettrixGame::PacketBaseOutput& request, bool& isSignedIn);
    // Sends a request when there is a connection; without one it is dropped.
    void Send(const LettrixGame::PacketBaseOutput& request);
    Platform::Task AskFriendsSoon();
    void AnswerPlayInvite(LettrixGame::PlayInvite::Action action);
    Platform::Task RefreshPort();
    Platform::Task RejoinTable();
    Platform::Task ResumeStoredTable();
    void ForgetStoredTable();
    bool IsOnlineGameRunning() const;
    bool IsConnected() const;
    void StoreSignedInUser();
    std::u16string StoredCredential(std::string_view key) const;
    bool HasStored(std::string_view key) const;
    void ForgetStoredAccount();
    void DeleteLocalAvatar();
    bool IsOnScreen(std::string_view scene) const;
    void StartAdvertisement();
    Platform::Task RunAdvertisement();
    void RestoreAccountName();

    std::optional<std::u16string> accountName_;
    ServerAnswers answers_;
    ServerAddress serverAddress_;
    bool isConnectTaskRunning_ = false;
    bool hasAskedForStoredTable_ = false;  // the server has answered about the table of the last run
    bool hasToldOffline_ = false;          // the menu's strip says once that the app plays without the server
};

}  // namespace LettrixClient
