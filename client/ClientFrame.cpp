// The controller's per-frame loop and the screen change behind the loading screen. The loop
// first applies the next message the receive worker has handed over, then every step reads the
// shared record afresh; all of it on the main thread, so no step needs the record's lock.
#include "client/ClientLogic.h"

#include "client/ProfilePictures.h"
#include "client/TurnQueue.h"

#include "game/Game.h"

#include "engine/Lettrix.h"

#include "connector/LocalClock.h"
#include "connector/ServerMessageEffects.h"
#include "connector/SocketConnector.h"

#include "platform/Animation.h"
#include "platform/Attention.h"
#include "platform/ClosedByBack.h"
#include "platform/HitBox.h"
#include "platform/Log.h"
#include "platform/SettingsStore.h"

namespace LettrixClient {
namespace {

namespace GameMode = LettrixGame::GameMode;
namespace TableID = LettrixGame::TableID;
using LettrixGame::FriendInfo;
using LettrixGame::FriendInvite;
using LettrixGame::Lettrix;
using LettrixGame::PlayInvite;

}  // namespace

void SetButtonEnabled(Platform::GameObject& button, bool isEnabled) {
    if (auto* area = button.GetComponent<Platform::HitBox>()) area->SetEnabled(isEnabled);
    if (Platform::GameObject* normal = button.Child(0)) normal->SetActive(isEnabled);
    // The game screen's buttons carry a pressed look between the two: the grey one is "Disabled".
    Platform::GameObject* greyed = button.FindChild("Disabled");
    if (greyed != nullptr) {
        if (Platform::GameObject* pressed = button.Child(1); pressed != nullptr && pressed != greyed)
            pressed->SetActive(false);
    } else {
        greyed = button.Child(1);
    }
    if (greyed != nullptr) greyed->SetActive(!isEnabled);
}

void ClientLogic::Update() {
    ApplyNextServerMessage();
    if (!HandleBackKey()) return;
    ShowConnectionState();
    StartTableIfReady();
    ShowPlayInvite();
    ApplyQueuedTurn();
    ShowFriendInvite();
    ShowRepeatedLike();
    ShowRematchRefused();
    ShowRefusedWord();
}

// One message a frame at most: the screens run between the effects of two messages, and the
// worker's pause after each frame keeps them at five a second.
void ClientLogic::ApplyNextServerMessage() {
    if (!sConnector) return;
    const std::optional<LettrixGame::ServerMessage> message = sConnector->TakeMessage();
    if (!message) return;
    LettrixGame::ApplyServerMessage(*message);
    const LettrixGame::PacketTypeID id = LettrixGame::IdOf(*message);
    // The table is over or gone: a later start must not ask for it again.
    if (id == LettrixGame::PACKET_END_GAME || id == LettrixGame::PACKET_DELETE_TABLE ||
        id == LettrixGame::PACKET_TABLE_NOT_FOUND)
        ForgetStoredTable();
    answers_.Applied(id);
    if (sConnector->HasMessage()) GetWorld().AskForNextFrame();  // one a frame, without rests between
}

// The topmost window goes first: the rules over the in-game menu, a notice over the board.
// Only with none showing does the key ask before quitting (or open the in-game menu).
bool ClientLogic::HandleBackKey() {
    if (!GetWorld().GetInput().IsBackPressed()) return true;
    // An open question on the game screen is answered "Нет" by the Back key, and no more.
    if (LettrixGame::Game* screen = IsOnScreen(gameScene) ? FindGameScreen() : nullptr;
        screen != nullptr && screen->CloseQuestion())
        return false;
    if (Platform::ClosedByBack* window = Platform::TopmostClosedByBack(GetWorld())) {
        const bool isSearch = waitWindow.get() == &window->Owner();
        window->Close();
        // The cancelled search goes on with the frame's loop; any other closing ends it.
        return isSearch;
    }
    DeactivateAllWindows();
    (IsOnScreen(gameScene) ? inGameMenu : exit).SetActive(true);
    blockRect.SetActive(true);
    return true;
}

void ClientLogic::ShowConnectionState() {
    if (Lettrix::isLoggedIn && !noConnection) {
        if (offline.IsShowing()) {
            offline.SetActive(false);
            online.SetActive(true);
        }
        if (noConnect.IsShowing()) {
            noConnect.SetActive(false);
            blockRect.SetActive(false);
        }
    } else if (mainMenu.IsShowing()) {
        offline.SetActive(true);
        online.SetActive(false);
    } else if (Lettrix::gameMode == GameMode::Online || playOnlineMenu.IsShowing()) {
        noConnect.SetActive(true);
        blockRect.SetActive(true);
    }
}

void ClientLogic::StartTableIfReady() {
    const bool isLoading = op && !op->isDone;
    bool startsTable = false, isNewTable = false;
    if ((Lettrix::tableID > TableID::None || Lettrix::newGameInfo) && !isLoading) {
        startsTable = true;
        isNewTable = Lettrix::tableID > TableID::None;  // a rejoined table's message has no number
        Lettrix::opponentHasFriendInvite = false;
        Lettrix::newGameInfo = false;
        if (Lettrix::tableID > TableID::None) tableID = Lettrix::tableID;
        // The table held, also for a rejoined one (whose message carries no number): a start
        // after the app was closed rejoins it.
        if (Platform::SettingsStore* settings = GetWorld().GetServices().settings) settings->SetInt("TableID", tableID);
        Lettrix::tableID = TableID::None;
        Lettrix::gameMode = GameMode::Online;
        // The turn queues were renewed by the table's message itself: a move that came after
        // it, before this frame, is the new table's first.
        Lettrix::gameStart = LettrixGame::LocalNow();  // the clock the move decoders stamp moves with
        Lettrix::isWaitingForAnswer = false;
        Lettrix::isOpponentOnline = true;  // at the table with us
        Lettrix::opponentIsFriend = false;
        if (Lettrix::friendsInfo)
            for (const FriendInfo& info : *Lettrix::friendsInfo)
                if (info.userID == Lettrix::opponentID && info.status == FriendInfo::Status::YouAreFriends)
                    Lettrix::opponentIsFriend = true;
    } else if (Lettrix::tableID == TableID::Deleted) {
        Platform::Log::Error("DELETE TABLE");
        Lettrix::tableID = TableID::None;
        tableID = TableID::None;
    }
    if (!startsTable) return;
    if (isNewTable)
        Platform::AskForAttention(GetWorld(), u"Соперник найден",
                                  u"Партия с соперником " + Lettrix::opponentName.value_or(u"") + u" начинается");
    DeactivateAllWindows();
    Platform::Log::Debug("GameStart");
    for (const ObjectRef* hidden : {&inGameMenu, &opponentActions, &opponentFriendActions, &waitWindow, &failWindow})
        hidden->SetActive(false);
    RestoreAccountName();
    SaveUserInfo();
    SaveAvatar();
    StartTask(LoadLevel(gameScene));
}

void ClientLogic::ShowPlayInvite() {
    std::optional<std::u16string> text;
    bool showsRequest = false;
    std::optional<PlayInvite>& invite = Lettrix::playInvite;
    if (!invite) return;
    const bool mayShowRequest = !IsOnScreen(gameScene) || Lettrix::gameMode != GameMode::Online;
    if (mayShowRequest && !playInviteWindow.IsShowing() && invite->action == PlayInvite::Action::Request) {
        invite->action = PlayInvite::Action::None;
        showsRequest = true;
    } else if (invite->action == PlayInvite::Action::Decline) {
        text = invite->userName + u" отказался играть";
        invite.reset();
    } else if (invite->action == PlayInvite::Action::InGame) {
        text = invite->userName + u" уже играет по сети";
        invite.reset();
    }
    if (showsRequest) {
        playInviteWindow.SetActive(true);
        blockRect.SetActive(true);
        Platform::AskForAttention(GetWorld(), u"Вас зовут играть", invite->userName + u" зовёт вас сыграть");
    }
    if (text) ShowMessage(*text);
}

LettrixGame::Game* ClientLogic::FindGameScreen() {
    // The cached component dies with the game screen; its object is found again by name.
    Platform::GameObject* object = GetWorld().Find("Game");
    LettrixGame::Game* found = object != nullptr ? object->GetComponent<LettrixGame::Game>() : nullptr;
    game = found;
    return found;
}

void ClientLogic::ApplyQueuedTurn() {
    std::optional<LettrixGame::Turn> own, opponents;
    LettrixGame::Game* screen = nullptr;
    if (!Lettrix::myTurn[0] && !Lettrix::opponentTurn[0]) return;
    // Without a game screen a move stays queued: the next table's message renews the queues.
    screen = FindGameScreen();
    if (screen == nullptr) return;
    if (Lettrix::myTurn[0]) {
        own = Lettrix::myTurn[0];
        RemoveFront(Lettrix::myTurn);
    } else if (!screen->isVisualizing) {
        opponents = Lettrix::opponentTurn[0];
        RemoveFront(Lettrix::opponentTurn);
    }
    if (own) {
        screen->AcceptTurn(*own);
    } else if (opponents) {
        screen->CancelTurn();
        screen->OpponentTurn(*opponents);
        const std::u16string opponent = Lettrix::opponentName.value_or(u"Соперник");
        Platform::AskForAttention(GetWorld(), u"Ваш ход",
                                  opponents->wrd == LettrixGame::skipMarker
                                      ? opponent + u" пропускает ход"
                                      : opponent + u" сыграл «" + opponents->wrd + u"»");
    }
}

void ClientLogic::ShowFriendInvite() {
    std::optional<FriendInvite> event;
    event = std::exchange(Lettrix::friendInvite, std::nullopt);
    if (!event) return;
    switch (event->status) {
        case FriendInvite::Status::YouInvitedByThisPerson:
            if (event->userID != Lettrix::opponentID) break;
            if (Platform::GameObject* window = friendInviteWindow.get())
                if (Platform::GameObject* name = window->FindInSubtree("OffererName"))
                    if (auto* label = name->GetComponent<Platform::TextLabel>()) label->text = event->userName;
            DeactivateAllWindows();
            friendInviteWindow.SetActive(true);
            blockRect.SetActive(true);
            Platform::AskForAttention(GetWorld(), u"Предложение дружбы", event->userName + u" предлагает дружить");
            break;
        case FriendInvite::Status::YouInviteThisPerson: ShowMessage(u"Предложение дружбы отправлено"); break;
        case FriendInvite::Status::YourInvitationWasDeclined: ShowMessage(u"Предложение дружбы отклонено"); break;
        case FriendInvite::Status::YouDeclineInvitation: ShowMessage(u"Вы отклонили предложение дружбы"); break;
        case FriendInvite::Status::YouAreFriends:
            ShowMessage(event->userName + u" теперь ваш друг");
            if (opponentActions.IsShowing()) {
                opponentActions.SetActive(false);
                opponentFriendActions.SetActive(true);
            }
            break;
        case FriendInvite::Status::Error: ShowMessage(u"Ошибочный e-mail"); break;
        case FriendInvite::Status::OK: break;
    }
}

void ClientLogic::ShowRepeatedLike() {
    if (IsOnScreen(gameScene) || !(friendActionsWindow.IsShowing() || opponentActions.IsShowing())) return;
    if (!std::exchange(Lettrix::userHasLike, false)) return;
    ShowMessage(Lettrix::opponentName.value_or(u"") + u" уже имеет ваш лайк");
}

void ClientLogic::ShowRematchRefused() {
    Platform::GameObject* playAgain = GetWorld().Find("OKPlayAgain");
    if (playAgain == nullptr) return;  // the flag waits for the game-over window
    if (!std::exchange(Lettrix::noRepeatGame, false)) return;
    SetButtonEnabled(*playAgain, false);
    Lettrix::isOpponentOnline = false;
    ShowMessage(Lettrix::opponentName.value_or(u"") + u" вышел");
    if (Platform::GameObject* findNew = GetWorld().Find("FindNewGame")) SetButtonEnabled(*findNew, true);
}

void ClientLogic::ShowRefusedWord() {
    if (!std::exchange(Lettrix::noWord, false)) return;
    ShowNoWord(lastSentWord_);
}

Platform::Task ClientLogic::LoadLevel(std::string name) {
    loadingScreen.SetActive(true);
    Lettrix::playInvite.reset();  // an invitation pending at a screen change is dropped
    // Leaving the board ends a game on one device: the account's own name comes back.
    if (name != gameScene) RestoreAccountName();
    op = GetWorld().LoadSceneAsync(name);
    if (!op) {
        Platform::Log::Error("no screen named " + name);
        loadingScreen.SetActive(false);
        co_return;
    }
    op->allowActivation = false;
    while (true) {
        Platform::Log::Debug(std::to_string(GetWorld().Time().gameSeconds) + " " + std::to_string(op->progress));
        if (op->progress >= 0.9f) break;
        co_await Platform::NextFrame{};
    }
    while (true) {
        Platform::GameObject* screen = loadingScreen.get();
        auto* animator = screen != nullptr ? screen->GetComponent<Platform::Animator>() : nullptr;
        if (animator == nullptr || !animator->IsPlaying()) break;
        co_await Platform::NextFrame{};
    }
    op->allowActivation = true;
    co_await Platform::NextFrame{};
    if (name == gameScene) ShowPlatePictures();
    loadingScreen.SetActive(false);
}

}  // namespace LettrixClient

namespace LettrixClient {

// The game screen leaves a place for each player's picture on the plates.
void ClientLogic::ShowPlatePictures() {
    for (const auto& [path, whose] : {std::pair{"Player1/AvatarFrame/Avatar", ProfilePicture::Whose::User},
                                      {"Player2/AvatarFrame/Avatar", ProfilePicture::Whose::Opponent}}) {
        Platform::GameObject* place = GetWorld().Find(path);
        if (place == nullptr || place->GetComponent<ProfilePicture>() != nullptr) continue;
        ProfilePicture& picture = place->AddComponent<ProfilePicture>();
        picture.whose = whose;
        picture.size = {0.48f, 0.48f};
    }
}

}  // namespace LettrixClient
