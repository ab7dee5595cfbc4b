// The controller's share of an online game: asking for a table and waiting for it, relaying the
// board's moves, playing the moves of a server bot on the server's behalf, giving up and asking
// for a rematch. The game itself starts from the per-frame loop when the table arrives.
#include "client/ClientLogic.h"

#include "engine/Lettrix.h"
#include "engine/Utf.h"

#include "connector/PacketDeleteRequestOutput.h"
#include "connector/PacketFindGameOutput.h"
#include "connector/PacketPlayerMoveOutput.h"
#include "connector/PacketUserFoldOutput.h"
#include "connector/PacketUserWantRevengeOutput.h"
#include "connector/SocketConnector.h"
#include "connector/UserProfile.h"

#include "platform/Log.h"

namespace LettrixClient {
namespace {

namespace GameOverStatus = LettrixGame::GameOverStatus;
namespace TableID = LettrixGame::TableID;
using LettrixGame::Lettrix;
using LettrixGame::Turn;

constexpr std::uint8_t tableSize = 5;
constexpr double longestTableWait = 15;
constexpr std::uint8_t wantsRematch = 5;
constexpr std::uint8_t declinesRematch = 4;
// A turn carrying this letter is no move at all: both senders drop it before anything reaches the
// server.
constexpr char16_t noOpLetter = u'*';
constexpr std::u16string_view skipWord = u"...";

// A skipped turn is recognised by its word alone. It goes out with cell -1, -1 and a space as the
// letter, whatever the turn's own cell and letter hold. `cheyHod` is 0 from SendPlayerTurn and 1
// from SendBotTurn.
LettrixGame::PacketPlayerMoveOutput MoveRequest(const Turn& turn, std::uint8_t cheyHod, std::int32_t table) {
    const std::uint8_t isBot = Lettrix::isServerBot ? 1 : 0;
    if (turn.wrd == skipWord) return {-1, -1, u' ', std::u16string(skipWord), isBot, cheyHod, table};
    return {turn.i, turn.j, turn.c, turn.wrd, isBot, cheyHod, table};
}

void SetPlayingFlagOff() {
    LettrixGame::UserProfile::getCurrentUser().setPlaying(false);
}

}  // namespace

void ClientLogic::StartOnlineGame() {
    banner.SetActive(false);
    StartTask(FindGame());
}

Platform::Task ClientLogic::FindGame() {
    std::int32_t type = 1;
    Lettrix::win = 0;  // a new series against a new opponent
    Lettrix::defeat = 0;
    // Cleared before the wait, so a Deleted found after the loop was set during this search and is
    // not left from an earlier one.
    Lettrix::tableID = TableID::None;
    Lettrix::isWaitingForTable = true;
    type = Lettrix::gameType;
    if (sConnector) sConnector->Send(LettrixGame::PacketFindGameOutput(tableSize, static_cast<std::uint8_t>(type)));
    const double start = GetWorld().Time().gameSeconds;
    // Polls the shared flag about once a second. A wait of exactly 15 goes round once more; the
    // first check past 15 ends the loop. CancelWaitingForTable clears the same flag, so a
    // cancelled search ends at the next poll.
    for (;;) {
        bool isWaiting = false;
        isWaiting = Lettrix::isWaitingForTable;
        const double waited = GetWorld().Time().gameSeconds - start;
        if (!isWaiting || waited > longestTableWait) break;
        // Repeated on each pass: a window hidden without clearing the flag comes back at the next
        // poll.
        waitWindow.SetActive(true);
        Platform::Log::Debug("WaitingForTable " + std::to_string(static_cast<int>(waited)));
        co_await Platform::WaitForSeconds{1};
    }
    waitWindow.SetActive(false);
    bool isNotFound = false;
    // Only a deleted table gives the message; running out of time with the table still None closes
    // the window silently.
    isNotFound = Lettrix::tableID == TableID::Deleted;
    if (isNotFound && !IsOnScreen(gameScene)) ShowMessage(u"Игра не найдена");
}

void ClientLogic::CancelWaitingForTable() {
    // The Back key hides the window before it gets here; the request goes either way, once.
    std::int32_t user = 0;
    // The flag makes the request go once: it is cleared before sending, so a second call stops
    // here.
    if (!Lettrix::isWaitingForTable) return;
    Lettrix::isWaitingForTable = false;
    user = Lettrix::userID;
    waitWindow.SetActive(false);
    if (sConnector) sConnector->Send(LettrixGame::PacketDeleteRequestOutput(user));
}

void ClientLogic::SendPlayerTurn(const Turn& turn) {
    Platform::Log::Debug("Turn " + LettrixGame::Utf16ToUtf8(std::u16string(1, turn.c)));
    if (turn.c == noOpLetter) return;
    // A skip leaves the last real word in place.
    if (turn.wrd != LettrixGame::skipMarker) lastSentWord_ = turn.wrd;
    if (sConnector) sConnector->Send(MoveRequest(turn, 0, tableID));
    SetPlayingFlagOff();
}

void ClientLogic::SendBotTurn(const Turn& turn) {
    Platform::Log::Debug("Turn " + LettrixGame::Utf16ToUtf8(std::u16string(1, turn.c)));
    if (turn.c == noOpLetter || tableID <= TableID::None) return;
    if (sConnector) sConnector->Send(MoveRequest(turn, 1, tableID));
    SetPlayingFlagOff();
}

void ClientLogic::SimulateOpponentTurn() {
    StartTask(RunServerBotTurn());
}

// Chooses a difficulty, pauses like a thinking player, then searches for the move to send. The
// search before the pause is only a trial: its result is dropped, and when it finds nothing the
// level goes down by one for the real search.
Platform::Task ClientLogic::RunServerBotTurn() {
    Platform::Log::Debug("Bot");
    Lettrix::difficulty = GetWorld().GetRandom().Range(1, 3);
    if (!Lettrix::GetTurn()) --Lettrix::difficulty;
    co_await Platform::WaitForSeconds{static_cast<double>(GetWorld().GetRandom().Range(5, 59))};
    Platform::Log::Debug("BotTurnToServer");
    // The game may have moved on during the pause, so the turn and the outcome are checked again
    // before a move is sent.
    if (Lettrix::isPlayerTurn || Lettrix::gameOverStatus >= GameOverStatus::Draw) co_return;
    if (const std::optional<Turn> turn = Lettrix::GetTurn()) SendBotTurn(*turn);
}

void ClientLogic::Surrender() {
    if (tableID == TableID::None) return;
    // Comes before the connector check, so the stored table is forgotten even when nothing can be
    // sent.
    ForgetStoredTable();  // given up: never rejoined
    if (!sConnector) return;
    sConnector->Send(LettrixGame::PacketUserFoldOutput(Lettrix::isServerBot ? 1 : 0, 0, tableID));
}

void ClientLogic::GetRevenge() {
    StartTask(RunRevengeRequest());
}

Platform::Task ClientLogic::RunRevengeRequest() {
    ShowMessage(u"Ждите ответа");
    // Both buttons are disabled before the request goes, so a second tap cannot send it again.
    // Either may be absent from the scene.
    for (const char* name : {"OKPlayAgain", "FindNewGame"})
        if (Platform::GameObject* button = GetWorld().Find(name)) SetButtonEnabled(*button, false);
    if (sConnector) sConnector->Send(LettrixGame::PacketUserWantRevengeOutput(wantsRematch));
    LettrixGame::UserProfile::getCurrentUser().setPlaying(false);
    // Raises the flag without FindGame's polling loop, so no time limit runs here;
    // CancelWaitingForTable acts while it is set.
    Lettrix::isWaitingForTable = true;
    co_await Platform::NextFrame{};
}

// Declining ends the series, so the score of wins and defeats starts from zero. Without a table
// nothing is sent and the score stays.
void ClientLogic::SkipRevenge() {
    if (tableID <= TableID::None) return;
    if (sConnector) sConnector->Send(LettrixGame::PacketUserWantRevengeOutput(declinesRematch));
    Lettrix::win = 0;
    Lettrix::defeat = 0;
}

}  // namespace LettrixClient
