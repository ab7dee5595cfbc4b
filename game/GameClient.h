// What the game screen asks of the app's controller, as typed calls. The controller on the
// scene object "Client" implements it; a game screen without one (alone in tests) shows its
// messages on its own strip and sends nothing.
#pragma once
#include "engine/Turn.h"

#include <string>

namespace LettrixGame {

class GameClient {
public:
    virtual ~GameClient() = default;

    // Online: the local player's move, and a move made for the server's computer opponent.
    virtual void SendPlayerTurn(const Turn& turn) = 0;
    // Online against the server's computer: think of its next move and send it in due time.
    virtual void SimulateOpponentTurn() = 0;
    // Online: the player gives the game up; the server's end-of-game result follows.
    virtual void Surrender() = 0;
    virtual void ShowMessage(const std::u16string& text) = 0;
    // The window that offers a word the dictionary does not know.
    virtual void ShowNoWord(const std::u16string& word) = 0;
    virtual void DeactivateAllWindows() = 0;
    // The offer to rate the app, after an online win.
    virtual void ShowRateWindow() = 0;
};

}  // namespace LettrixGame
