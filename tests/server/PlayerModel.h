// What a test player knows of its table, kept from the messages like the app keeps it, and the
// moves it can make (found with the engine's own search on that board).
#pragma once
#include "server/Board.h"
#include "server/Dictionary.h"

#include "protocol/MessageBodies.h"

#include <optional>
#include <string>
#include <vector>

namespace LettrixServer {

// The word lists of the content folder, loaded once for all tests.
const Dictionary& SharedDictionary();

struct PlannedMove {
    int32_t row = 0, column = 0;
    char16_t c = u' ';
    std::u16string word;
};

class PlayerModel {
public:
    explicit PlayerModel(const LettrixGame::FindGameMessage& start);

    void Apply(const LettrixGame::PlayerMoveMessage& move);
    // A legal word move on this board, or nullopt when the engine finds none.
    std::optional<PlannedMove> FindMove() const;

    int32_t tableID = 0;
    bool isMyMove = false;
    Board board = EmptyBoard();
    std::vector<std::u16string> usedWords;
    std::vector<std::u16string> turns;
};

}  // namespace LettrixServer
