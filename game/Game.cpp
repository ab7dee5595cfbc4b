// The game screen's set-up and turn flow: moves of the local player, the computer's and the
// opponent's moves with their animated word, skip, surrender, cancel and the end by score.
#include "game/Game.h"

#include "game/GameClient.h"

#include "game/Board.h"
#include "game/ChangeStatusBarColor.h"
#include "game/ConfirmWindow.h"
#include "game/DictionaryCache.h"
#include "game/GameText.h"
#include "game/MessageStrip.h"

#include "ads/AdMobWrapper.h"

#include "engine/Lettrix.h"
#include "engine/Scoring.h"

#include "connector/UserProfile.h"

#include "platform/Audio.h"
#include "platform/DataFolder.h"
#include "platform/Log.h"
#include "platform/World.h"

#include <chrono>
#include <cmath>
#include <string>

namespace LettrixGame {
namespace {

using Platform::GameObject;
using Platform::TextLabel;

// Runs a game from set-up to its end on the shared Lettrix state and the screen's labels. Start
// builds or resumes the board; moves then arrive through AcceptTurn, OpponentTurn and SkipTurn,
// which update words and scores, note the move and pass the turn. Offline a move is checked and
// played at once, while online it is sent first and played when it returns as a Turn. FindBotTurn
// finds the path of an opponent's word and ShowBotTurn animates it. A running offline game is
// saved after moves and when the screen is destroyed.
constexpr char16_t emptyCell = u' ';

// The label is the plate's first child. A missing plate or child gives null, which ShowName and
// PlateName both accept.
TextLabel* PlateLabel(Platform::World& world, std::string_view plate) {
    GameObject* object = world.Find(plate);
    if (object == nullptr || object->Child(0) == nullptr) return nullptr;
    return object->Child(0)->GetComponent<TextLabel>();
}

// Long names shrink on their plate, as the original character-size rule does.
void ShowName(TextLabel* label, const std::u16string& name) {
    if (label == nullptr) return;
    label->text = name;
    // Each character past ten takes 0.0051 off 0.09, down to a fifth of the size: 14 characters
    // give 0.0696 / 0.09, about 0.77. The factor applies to the current size, so a second call on
    // the same label would shrink it again.
    if (name.size() > 10)
        label->fontSize *= std::max(0.2f, (0.09f - 0.0051f * static_cast<float>(name.size() - 10)) / 0.09f);
}

bool IsUsed(const std::u16string& text) {
    for (const std::u16string& used : Lettrix::UsedWords())
        if (used == text) return true;
    return false;
}

// The direction from which a word entered cell `to` from `from`.
int32_t ArrowFrom(int32_t fromX, int32_t fromY, int32_t toX, int32_t toY) {
    // Neighbouring cells differ in one coordinate only, so the order of the tests does not matter
    // for them. y grows upwards: a step from y = 1 to y = 2 comes from below.
    if (fromY < toY) return CellArrow::FromBelow;
    if (fromX < toX) return CellArrow::FromLeft;
    if (fromY > toY) return CellArrow::FromAbove;
    return CellArrow::FromRight;
}

}  // namespace

void Game::Awake() {
    // The argument has to be exactly a char16_t, since this form of any_cast throws on another
    // type. The turn operations below use the pointer form and treat another payload as no turn
    // given.
    RegisterOperation("SetChar", [this](const std::any& c) { SetChar(std::any_cast<char16_t>(c)); });
    RegisterOperation("AcceptTurn", [this](const std::any& turn) {
        // One message name serves two steps: with a Turn it plays a confirmed move, without one it
        // checks what the player has placed and traced.
        if (const auto* confirmed = std::any_cast<Turn>(&turn)) AcceptTurn(*confirmed);
        else AcceptTurn();
    });
    RegisterOperation("SkipTurn", [this](const std::any&) { SkipTurn(); });
    RegisterOperation("Surrender", [this](const std::any&) { Surrender(); });
    RegisterOperation("CancelTurn", [this](const std::any&) { CancelTurn(); });
    RegisterOperation("OpponentTurn", [this](const std::any& turn) {
        if (const auto* given = std::any_cast<Turn>(&turn)) OpponentTurn(*given);
        else OpponentTurn(std::nullopt);
    });
}

void Game::Start() {
    Platform::World& world = GetWorld();
    client = world.Find("Client");
    if (playerScores != nullptr) playerScores->text = NumberText(Lettrix::scores);
    if (botScores != nullptr) botScores->text = NumberText(Lettrix::opponentScores);

    if (dictionary) UseDictionary(dictionary);
    Platform::Log::Debug("GameType" + std::to_string(Lettrix::gameType));
    fieldSize = Lettrix::fieldSize;
    if (Lettrix::gameMode != GameMode::Online) resumed_ = TakeResumeRequest();
    // A saved field of another size is dropped here, before names and board are taken from it,
    // because later loops index the grids by fieldSize.
    if (resumed_ && !resumed_->field.HasShape(fieldSize, fieldSize)) {
        Platform::Log::Warning("the saved game is for another board size; a new game starts");
        resumed_.reset();
    }
    leftPlate_ = PlateLabel(world, "Player1");
    rightPlate_ = PlateLabel(world, "Player2");

    ShowNames();
    // These have to be empty before SetUpBoard, which appends the earlier words of a resumed or
    // joined game.
    if (playerWords != nullptr) playerWords->text.clear();
    if (botWords != nullptr) botWords->text.clear();
    if (word == nullptr)
        if (GameObject* label = world.Find("Word")) word = label->GetComponent<TextLabel>();

    SetUpBoard();
    // Taken once the board is set up, because the moves noted later are replayed from this
    // position and its bonuses.
    record_ = BeginRecord(*Lettrix::field, *Lettrix::bonuses, Lettrix::UsedWords());

    if (Lettrix::gameMode == GameMode::Online && Lettrix::isServerBot &&
        Lettrix::gameOverStatus == GameOverStatus::OpponentMovesFirst)
        if (GameClient* controller = Client()) controller->SimulateOpponentTurn();
    // Until now this field could say who moves first, which SetUpBoard and the check above read.
    // From here on it says that the game is running, so setting it earlier would lose the first
    // mover.
    Lettrix::gameOverStatus = GameOverStatus::InProgress;
    if (playerWins != nullptr) playerWins->text = NumberText(Lettrix::win);
    if (botWins != nullptr) botWins->text = NumberText(Lettrix::defeat);

    turnStart = static_cast<float>(world.Time().gameSeconds);
    Lettrix::realTurnStart = Lettrix::gameStart;
    Lettrix::serverTimeCorrect = noServerTimeCorrect;
    // The opponent's first move may have been applied while this screen loaded; it has handed
    // the move over already.
    if (Lettrix::gameMode != GameMode::Online || !Lettrix::opponentTurn[0]) Lettrix::isPlayerTurn = isPlayerTurn;

    Platform::Log::Debug("lastword" + std::to_string(Lettrix::lastWord));
    if (hasNoStartWord_) {
        // Without a start word there is no board to play on; say so instead of a board.
        if (status != nullptr) status->text = u"Нет слова для начала";
        ShowMessage(std::u16string(u"В словаре нет слова из ") + NumberText(fieldSize) + u" букв");
        // hasNoStartWord_ also makes IsRunning false and stops SaveProgress, so this unplayable
        // board is not stored.
        return;
    }
    if (fieldScript != nullptr) {
        // A resumed game has already put its own bonuses on the board, and the field script is
        // told so before Init.
        fieldScript->usesGivenBonuses = resumed_.has_value();
        fieldScript->Init();
    }
    for (int32_t x = 0; x < fieldSize; ++x)
        for (int32_t y = 0; y < fieldSize; ++y) Redraw(x, y);
}

// Against the computer only the left plate is written, even in a resumed game. With two players on
// one device a saved game brings both names; a new one takes them from the shared state.
void Game::ShowNames() {
    if (Lettrix::gameMode == GameMode::AgainstComputer) {
        ShowName(leftPlate_, u"Человек");
    } else if (resumed_) {
        ShowName(leftPlate_, resumed_->leftName);
        ShowName(rightPlate_, resumed_->rightName);
    } else {
        if (Lettrix::gameMode == GameMode::Online) Lettrix::turnTime = TurnTime::Online;
        ShowName(leftPlate_, Lettrix::userName.value_or(u""));
        ShowName(rightPlate_, Lettrix::opponentName.value_or(u""));
    }
}

std::u16string Game::PlateName(bool isLeft) const {
    const TextLabel* plate = isLeft ? leftPlate_ : rightPlate_;
    return plate != nullptr ? plate->text : u"";
}

void Game::SetUpBoard() {
    const bool isOffline = Lettrix::gameMode != GameMode::Online;
    // Offline the field and bonuses start afresh. Online they may already hold the table's data,
    // so they are created further down only if absent, while colours, arrows and visit marks are
    // reset in both cases.
    if (isOffline) {
        Lettrix::field = Grid<char16_t>(fieldSize, fieldSize, emptyCell);
        Lettrix::bonuses = Grid<int32_t>(fieldSize, fieldSize, BonusKind::None);
    }
    Lettrix::colors = Grid<int32_t>(fieldSize, fieldSize, CellColor::None);
    Lettrix::arrows = Grid<int32_t>(fieldSize, fieldSize, CellArrow::None);
    Lettrix::count = Grid<int32_t>(fieldSize, fieldSize, VisitMark::Free);
    if (!Lettrix::field) Lettrix::field = Grid<char16_t>(fieldSize, fieldSize, emptyCell);
    if (!Lettrix::bonuses) Lettrix::bonuses = Grid<int32_t>(fieldSize, fieldSize, BonusKind::None);

    if (isOffline && resumed_) {
        RestoreBoard(*resumed_);
        return;
    }
    if (isOffline) {
        Lettrix::lastWord = 0;
        const std::optional<std::u16string> start = Lettrix::AddStartWord(fieldSize);
        // Index 0 is kept for the start word, and played words follow from index 1, so lastWord =
        // 0 means that no word has been played.
        Lettrix::words[0] = start.value_or(u"");
        hasNoStartWord_ = !start.has_value();
        return;
    }
    // The word list does not say who played what, so ownership is worked out from the last word
    // backwards, taking turns as alternating. If the opponent moves next, the last word was the
    // player's: with lastWord = 5, words 5, 3 and 1 are the player's and 4 and 2 the opponent's.
    // Passing false swaps the sides.
    const auto restoreLists = [this](bool sameParityIsPlayer) {
        if (Lettrix::gameOverStatus == GameOverStatus::OpponentMovesFirst) {
            isPlayerTurn = false;  // the opponent moves now
            // The opponent's first move may be echoed between the table's message and this
            // screen's start; that echo has already handed the move on, and "the opponent moves
            // first" must not take it back (Start leaves the shared flag alone too).
            if (!Lettrix::opponentTurn[0]) UserProfile::getCurrentUser().setPlaying(false);
        }
        for (int32_t k = 1; k <= Lettrix::lastWord; ++k) {
            const bool sameParity = (k % 2) == (Lettrix::lastWord % 2);
            const bool isPlayers = sameParity == sameParityIsPlayer;
            TextLabel* list = isPlayers ? playerWords : botWords;
            const std::u16string& played = Lettrix::words[static_cast<std::size_t>(k)];
            if (list != nullptr) list->text += played + u"\n";
            played_.push_back({isPlayers, played, std::nullopt});  // the bonuses used are gone
        }
    };
    if (Lettrix::gameOverStatus == GameOverStatus::OpponentMovesFirst) restoreLists(true);
    else if (Lettrix::gameOverStatus == GameOverStatus::PlayerMovesFirst) restoreLists(false);
}

void Game::RestoreBoard(const SavedGame& saved) {
    Lettrix::field = saved.field;
    Lettrix::bonuses = saved.bonuses;
    // The saved words include the start word at index 0, so seven entries mean lastWord = 6.
    Lettrix::lastWord = static_cast<int32_t>(saved.words.size()) - 1;
    for (std::size_t k = 0; k < saved.words.size(); ++k) Lettrix::words[k] = saved.words[k];
    // The word labels are rebuilt from the moves and not from the words, because the moves also
    // hold skips and the side that made them.
    played_ = saved.moves;
    for (const PlayedMove& move : played_)
        if (TextLabel* list = move.isLeft ? playerWords : botWords) list->text += move.word + u"\n";
    if (playerScores != nullptr) playerScores->text = NumberText(saved.leftScore);
    if (botScores != nullptr) botScores->text = NumberText(saved.rightScore);
    Lettrix::win = saved.wins;
    Lettrix::defeat = saved.defeats;
    isPlayerTurn = saved.isLeftToMove;
    Platform::Log::Debug("the saved game continues");
}

void Game::SaveProgress() {
    if (Lettrix::gameMode == GameMode::Online || isAbandoned_ || hasNoStartWord_ || !Lettrix::field) return;
    // OnDestroy also leads here, so the world may be missing; then nothing is stored.
    Platform::World* world = GetWorldOrNull();
    Platform::DataFolder* folder = world != nullptr ? world->GetServices().dataFolder : nullptr;
    if (folder == nullptr) return;
    if (Lettrix::gameOverStatus != GameOverStatus::InProgress) {
        // The call that follows a final move removes the file, so a finished game is not resumed
        // at the next start.
        DeleteSavedGame(*folder);
        return;
    }
    SavedGame saved;
    saved.gameMode = Lettrix::gameMode;
    saved.gameType = Lettrix::gameType;
    saved.difficulty = Lettrix::difficulty;
    saved.turnTime = Lettrix::turnTime;
    // This is a copy, so emptying the unplayed cell below does not change the board on the screen.
    saved.field = *Lettrix::field;
    // A letter placed in a move not yet played is not part of the game.
    if (playerSqr.x >= 0) saved.field(playerSqr.x, playerSqr.y) = emptyCell;
    saved.bonuses = *Lettrix::bonuses;
    // The range ends one past lastWord because the start word at index 0 belongs to it.
    saved.words.assign(Lettrix::words.begin(), Lettrix::words.begin() + (Lettrix::lastWord + 1));
    saved.moves = played_;
    // Against the computer its reply is played with the move, so the person moves next.
    saved.isLeftToMove = Lettrix::gameMode == GameMode::AgainstComputer || isPlayerTurn;
    saved.leftName = PlateName(true);
    saved.rightName = PlateName(false);
    saved.leftScore = playerScores != nullptr ? ParseNumber(playerScores->text) : 0;
    saved.rightScore = botScores != nullptr ? ParseNumber(botScores->text) : 0;
    saved.wins = Lettrix::win;
    saved.defeats = Lettrix::defeat;
    StoreSavedGame(*folder, saved);
}

void Game::ForgetSavedGame() {
    if (Lettrix::gameMode == GameMode::Online) return;
    if (Platform::World* world = GetWorldOrNull())
        if (Platform::DataFolder* folder = world->GetServices().dataFolder) DeleteSavedGame(*folder);
}

// A finished game with moves is kept for its review, the newest first.
void Game::KeepRecord() {
    record_.gameMode = Lettrix::gameMode;
    record_.endedAt =
        std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count();
    record_.leftName = PlateName(true);
    record_.rightName = PlateName(false);
    record_.leftScore = playerScores != nullptr ? ParseNumber(playerScores->text) : 0;
    record_.rightScore = botScores != nullptr ? ParseNumber(botScores->text) : 0;
    // A game that ended before its first move leaves no record.
    if (record_.IsEmpty() || record_.moves.empty()) return;
    if (Platform::World* world = GetWorldOrNull())
        if (Platform::DataFolder* folder = world->GetServices().dataFolder) StoreGameRecord(*folder, record_);
}

void Game::Abandon() {
    // Deleting the file is not enough: without the flag OnDestroy would save the running game
    // again.
    isAbandoned_ = true;
    ForgetSavedGame();
}

bool Game::IsRunning() const {
    // The colors test covers the time before any SetUpBoard has filled the shared grids, which the
    // turn methods read without checking.
    return !isGameOverShown_ && !hasNoStartWord_ && Lettrix::colors.has_value() &&
           Lettrix::gameOverStatus == GameOverStatus::InProgress;
}

void Game::AskThen(Question question, std::function<void()> onYes) {
    // With no running game to lose, or no window to ask in, the step runs at once, so callers need
    // no path of their own for these cases.
    if (!IsRunning() || confirmWindow == nullptr) {
        onYes();
        return;
    }
    const bool isOnline = Lettrix::gameMode == GameMode::Online;
    const std::u16string thrownAway =
        isOnline ? u"Эта партия будет засчитана как поражение." : u"Эта партия будет брошена.";
    switch (question) {
        case Question::Surrender:
            // On a shared device the question names the side to move, since that is the side
            // Surrender lets lose.
            confirmWindow->Ask(u"Сдаться?",
                               Lettrix::gameMode == GameMode::TwoOnOneDevice
                                   ? PlateName(isPlayerTurn) + u" проигрывает эту партию."
                                   : u"Партия будет засчитана как поражение.",
                               std::move(onYes));
            break;
        case Question::NewGame: confirmWindow->Ask(u"Начать новую игру?", thrownAway, std::move(onYes)); break;
        case Question::LeaveGame:
            confirmWindow->Ask(u"Выйти в меню?",
                               isOnline ? u"Выход засчитывается как поражение." : u"Эта партия будет брошена.",
                               std::move(onYes));
            break;
    }
}

void Game::AskToSurrender() {
    if (!IsRunning()) return;
    AskThen(Question::Surrender, [this] { GiveUp(); });
}

void Game::GiveUp() {
    // Tested again because the game may have ended while the question was open.
    if (!IsRunning()) return;
    Surrender();
    // Offline the call above has already set the result. Online it returned without effect, so the
    // surrender is sent and the result awaited.
    if (Lettrix::gameMode != GameMode::Online) return;
    hasSentSurrender_ = true;  // the reason of the loss the server's result will bring
    if (GameClient* controller = Client()) controller->Surrender();
}

// Returns true only if a question was open; answering no drops the waiting step without running
// it.
bool Game::CloseQuestion() {
    if (confirmWindow == nullptr || !confirmWindow->IsOpen()) return false;
    confirmWindow->Answer(false);
    return true;
}

void Game::OnDisable() {
    if (Platform::World* world = GetWorldOrNull()) world->GetInput().WantTypedLetters(false);
}

// Closing the app (or any other way off the screen but the player's own choice) keeps a
// running offline game for the next start.
void Game::OnDestroy() {
    if (IsRunning() && !isAbandoned_) SaveProgress();
}

void Game::Redraw(int32_t x, int32_t y) {
    if (fieldScript != nullptr) fieldScript->CheckSquare(x, y);
}

// Resets the looks but not the letters. A caller that drops an unplayed letter therefore empties
// its cell first, and the redraw here shows it.
void Game::ClearSelection() {
    for (int32_t x = 0; x < fieldSize; ++x) {
        for (int32_t y = 0; y < fieldSize; ++y) {
            (*Lettrix::colors)(x, y) = CellColor::None;
            (*Lettrix::arrows)(x, y) = CellArrow::None;
            Redraw(x, y);
        }
    }
}

// Marks the empty cells beside a letter as open for a new one. Cells already marked, or holding
// the player's new letter, are skipped and not redrawn.
void Game::MarkAvailable() {
    for (int32_t x = 0; x < fieldSize; ++x) {
        for (int32_t y = 0; y < fieldSize; ++y) {
            if (CheckForLetters(x, y) == 1 && (*Lettrix::colors)(x, y) != CellColor::NewLetter &&
                (*Lettrix::colors)(x, y) != CellColor::MayPlace) {
                (*Lettrix::colors)(x, y) = CellColor::MayPlace;
                Redraw(x, y);
            }
        }
    }
}

void Game::AddScore(TextLabel* label, int32_t points) {
    if (label == nullptr) return;
    // Within this class the label itself holds the running score, so its text has to stay a plain
    // number. The sum is made in 64 bits so that it cannot overflow.
    label->text = NumberText(static_cast<int64_t>(ParseNumber(label->text)) + points);
}

GameClient* Game::Client() const {
    GameObject* object = GetWorld().Find("Client");
    return object != nullptr ? object->GetComponent<GameClient>() : nullptr;
}

void Game::ShowMessage(const std::u16string& text) {
    if (GameClient* controller = Client()) controller->ShowMessage(text);
    else GetWorld().SendMessage("MessageStrip", "Show", text);
}

void Game::PlaySound(std::string_view objectName) {
    if (GameObject* object = GetWorld().Find(objectName))
        if (auto* source = object->GetComponent<Platform::AudioSource>()) source->Play();
}

void Game::SetChar(char16_t c) {
    // A letter is taken only while the chosen cell waits for one, so a late or repeated message
    // changes nothing.
    if (playerSqr.x < 0 || (*Lettrix::colors)(playerSqr.x, playerSqr.y) != CellColor::NewLetter) return;
    // Closing the letter board sends a space: the field is left alone and the cell only turns
    // InWord, the colour AcceptTurn asks for.
    if (c == u' ') (*Lettrix::colors)(playerSqr.x, playerSqr.y) = CellColor::InWord;
    else (*Lettrix::field)(playerSqr.x, playerSqr.y) = c;
    Redraw(playerSqr.x, playerSqr.y);
}

int32_t Game::CheckForLetters(int32_t x, int32_t y) const {
    const Grid<char16_t>& field = *Lettrix::field;
    if (field(x, y) != emptyCell) return 0;
    const auto holdsLetter = [&](int32_t nx, int32_t ny) {
        // The player's own unplayed letter does not count as a neighbour, so a cell that touches
        // nothing else stays closed.
        return field.Contains(nx, ny) && !(nx == playerSqr.x && ny == playerSqr.y) && field(nx, ny) != emptyCell;
    };
    return holdsLetter(x - 1, y) || holdsLetter(x + 1, y) || holdsLetter(x, y - 1) || holdsLetter(x, y + 1) ? 1 : 0;
}

int32_t Game::CheckDist(Coords pos1, Coords pos2) const {
    // An x of -1 means no cell, and the grid must not be read with it.
    if (pos1.x == -1 || pos2.x == -1) return 0;
    if ((*Lettrix::field)(pos1.x, pos1.y) == emptyCell) return 0;
    // Only a step along one axis counts: (2,2) to (2,3) gives 1 and is accepted, while the
    // diagonal to (3,3) gives 2 and is refused.
    return std::abs(pos1.x - pos2.x) + std::abs(pos1.y - pos2.y) == 1 ? 1 : 0;
}

void Game::AcceptTurn() {
    const std::u16string traced = word != nullptr ? word->text : u"";
    const bool isOffline = Lettrix::gameMode != GameMode::Online;
    const bool hasCell = playerSqr.x >= 0;
    // The order of the tests matters: without a chosen cell playerSqr is no valid index, so
    // hasCell has to be settled before the grid is read. The dictionary check belongs to offline
    // games only.
    const bool isRejected = !hasCell || (*Lettrix::colors)(playerSqr.x, playerSqr.y) != CellColor::InWord ||
                            (isOffline && Lettrix::CheckPlayerTurn(traced) == 0);
    if (isRejected) {
        // The reasons run from the most basic to the word itself, and each test relies on those
        // before it: the cell is read only if there is one, and the word is judged only once the
        // letter is part of it.
        if (!hasCell || (*Lettrix::field)(playerSqr.x, playerSqr.y) == emptyCell) ShowMessage(u"Поставьте букву");
        else if ((*Lettrix::colors)(playerSqr.x, playerSqr.y) != CellColor::InWord)
            ShowMessage(u"Выделите поставленную букву");
        else if (IsUsed(traced)) ShowMessage(u"Слово уже использовано");
        else if (traced.size() < 2) ShowMessage(u"Нет такого слова");
        else if (GameClient* controller = Client()) controller->ShowNoWord(traced);
        else if (GameObject* strip = GetWorld().Find("MessageStrip")) strip->SendMessage("ShowNoWord", traced);
        PlaySound("IncorrectWord");
        return;
    }
    // Online the board, words and score stay unchanged here. The move is only sent, and the
    // overload that takes a Turn plays it when it comes back.
    if (!isOffline) {
        if (IsUsed(traced)) {
            ShowMessage(u"Слово уже использовано");
            PlaySound("IncorrectWord");
        } else if (traced.size() < 2) {
            ShowMessage(u"Нет такого слова");
            PlaySound("IncorrectWord");
        } else {
            if (GameClient* controller = Client())
                controller->SendPlayerTurn(
                    Turn{(*Lettrix::field)(playerSqr.x, playerSqr.y), playerSqr.x, playerSqr.y, traced});
        }
        return;
    }
    Lettrix::words[static_cast<std::size_t>(++Lettrix::lastWord)] = traced;
    (isPlayerTurn ? playerWords : botWords)->text += traced + u"\n";
    // The score needs the cell's bonus, so it is worked out before the bonus is cleared; a bonus
    // counts for one word only.
    const int32_t points =
        WordScore(static_cast<int32_t>(traced.size()), (*Lettrix::bonuses)(playerSqr.x, playerSqr.y));
    AddScore(isPlayerTurn ? playerScores : botScores, points);
    // Noted before the bonus is cleared and the turn flips, because the record is given the bonus
    // grid and the move names the side that played it.
    NoteMove({isPlayerTurn, traced, points},
             Turn{(*Lettrix::field)(playerSqr.x, playerSqr.y), playerSqr.x, playerSqr.y, traced});
    (*Lettrix::bonuses)(playerSqr.x, playerSqr.y) = BonusKind::None;
    isPlayerTurn = !isPlayerTurn;
    turnStart = static_cast<float>(GetWorld().Time().gameSeconds);
    // The letter now belongs to the board. Were playerSqr kept, SaveProgress would take it for an
    // unplayed letter and leave it out of the saved field.
    playerSqr = {};
    lastSqr = {};
    ClearSelection();
    PlaySound("AcceptedWord");
    if (Lettrix::gameMode == GameMode::AgainstComputer) {
        OpponentTurn(std::nullopt);
    } else if (!Lettrix::GetTurn()) {
        EndByScore();
    }
    // Comes after the computer's reply, so the saved game holds both moves; if the game has just
    // ended, this call deletes the file instead.
    SaveProgress();
}

void Game::EndByScore() {
    const int32_t left = playerScores != nullptr ? ParseNumber(playerScores->text) : 0;
    const int32_t right = botScores != nullptr ? ParseNumber(botScores->text) : 0;
    // The result is told from the left player's side: 30 to 25 is Won, 25 to 30 is Lost.
    Lettrix::gameOverStatus =
        left == right ? GameOverStatus::Draw : (left > right ? GameOverStatus::Won : GameOverStatus::Lost);
    endReason_ = EndByScoreReason(IsBoardFull(*Lettrix::field));
}

void Game::OpponentTurn(std::optional<Turn> turn) {
    const bool isOffline = Lettrix::gameMode != GameMode::Online;
    if (isOffline) {
        // Offline this search has two uses: no result means no move is left and the game ends by
        // score, and against the computer the result is the move to play. Online the caller's turn
        // is used as given.
        std::optional<Turn> best = Lettrix::GetTurn();
        if (!best) {
            EndByScore();
            return;
        }
        if (Lettrix::gameMode == GameMode::AgainstComputer) turn = std::move(best);
    }
    isVisualizing = true;
    // A missing turn, an empty word and the skip marker all count as a skip and go to the other
    // branch.
    if (turn && !turn->wrd.empty() && turn->wrd != skipMarker) {
        Platform::Log::Debug(std::to_string(turn->i) + " " + std::to_string(turn->j));
        (*Lettrix::field)(turn->i, turn->j) = turn->c;
        Lettrix::words[static_cast<std::size_t>(++Lettrix::lastWord)] = turn->wrd;
        if (botWords != nullptr) botWords->text += turn->wrd + u"\n";
        const int32_t points = WordScore(static_cast<int32_t>(turn->wrd.size()), (*Lettrix::bonuses)(turn->i, turn->j));
        AddScore(botScores, points);
        // As in AcceptTurn, the move is scored and noted while the cell still has its bonus.
        NoteMove({false, turn->wrd, points}, *turn);
        if (word != nullptr) word->text = turn->wrd;
        (*Lettrix::bonuses)(turn->i, turn->j) = BonusKind::None;
        GetWorld().SendMessage("ButtonsScript", "CloseWordsList");
        if (!isOffline) isPlayerTurn = Lettrix::isPlayerTurn;
        botTurn = *turn;
        // f stays true while no path has been found. FindBotTurn clears it on success, which also
        // ends both loops below.
        f = true;
        const Grid<char16_t>& field = *Lettrix::field;
        for (int32_t x = 0; x < fieldSize && f; ++x) {
            for (int32_t y = 0; y < fieldSize && f; ++y) {
                // A word may start at any cell with its first letter, so each is tried in turn.
                // The new letter has to be in the field by now, or a word through it could not be
                // found.
                if (field(x, y) != turn->wrd[0]) continue;
                (*Lettrix::count)(x, y) = VisitMark::OnPath;
                FindBotTurn(turn->wrd, 0, {x}, {y});
                (*Lettrix::count)(x, y) = VisitMark::Free;
            }
        }
        if (f) FinishUntracedWord();
    } else {
        isVisualizing = false;
        // A skip has no animation to wait for, so the turn and the clock are handed over right
        // here.
        isPlayerTurn = true;
        turnStart = static_cast<float>(GetWorld().Time().gameSeconds);
        if (botWords != nullptr) botWords->text += u"...\n";
        NoteMove({false, std::u16string(skipMarker), std::nullopt}, Turn{});
        Platform::Log::Debug("...");
    }
    // Online the shared flag decides whose turn it is and replaces what the branches above have
    // set.
    if (!isOffline) isPlayerTurn = Lettrix::isPlayerTurn;
    if (isPlayerTurn) MarkAvailable();
}

// A word that cannot be traced on the board ends as if its animation had run, so the game
// never waits for an animation that does not come.
void Game::FinishUntracedWord() {
    f = false;
    Platform::Log::Warning("the opponent's word cannot be traced on the board: " + ToUtf8(botTurn.wrd));
    for (int32_t x = 0; x < fieldSize; ++x) {
        for (int32_t y = 0; y < fieldSize; ++y) {
            (*Lettrix::colors)(x, y) = CellColor::None;
            (*Lettrix::arrows)(x, y) = CellArrow::None;
            Redraw(x, y);
        }
    }
    isPlayerTurn = Lettrix::gameMode != GameMode::Online ? Lettrix::isPlayerTurn : true;
    turnStart = static_cast<float>(GetWorld().Time().gameSeconds);
    // The opponent's letter may have left no further move, so the end is tested here as it is
    // after an animation.
    if (Lettrix::gameMode != GameMode::Online && !Lettrix::GetTurn()) EndByScore();
    isVisualizing = false;
}

// Searches depth first: i is the index of the letter matched last, and x and y hold the path to
// it. They are passed by value, so each branch extends its own copy.
void Game::FindBotTurn(const std::u16string& str, int32_t i, std::vector<int32_t> x, std::vector<int32_t> y) {
    if (!f) return;
    const int32_t length = static_cast<int32_t>(str.size());
    // A full match counts only if it runs through the newly placed letter, so the same word
    // spelled by old letters elsewhere is passed over. A four-letter word is complete at i = 3.
    if (i == length - 1 && (*Lettrix::count)(botTurn.i, botTurn.j) == VisitMark::OnPath) {
        f = false;
        StartTask(ShowBotTurn(std::move(x), std::move(y)));
        return;
    }
    // The whole word matched without touching the new cell, so this path is given up and the
    // callers go on searching.
    if (i >= length - 1) return;
    const int32_t cx = x.back(), cy = y.back();
    const int32_t steps[4][2] = {{-1, 0}, {1, 0}, {0, -1}, {0, 1}};
    for (const auto& step : steps) {
        const int32_t nx = cx + step[0], ny = cy + step[1];
        // Contains comes first, so the grids are not read outside the board; a mark below Free
        // closes a cell to this path.
        if (!Lettrix::field->Contains(nx, ny) || (*Lettrix::field)(nx, ny) != str[static_cast<std::size_t>(i + 1)] ||
            (*Lettrix::count)(nx, ny) < VisitMark::Free)
            continue;
        (*Lettrix::count)(nx, ny) = VisitMark::OnPath;
        std::vector<int32_t> longerX = x, longerY = y;
        longerX.push_back(nx);
        longerY.push_back(ny);
        // After the call the cell is set free again, since another path may need it; left marked,
        // it would block later branches.
        FindBotTurn(str, i + 1, std::move(longerX), std::move(longerY));
        (*Lettrix::count)(nx, ny) = VisitMark::Free;
        if (!f) return;
    }
}

Platform::Task Game::ShowBotTurn(std::vector<int32_t> x, std::vector<int32_t> y) {
    const bool isOffline = Lettrix::gameMode != GameMode::Online;
    if (!isOffline) isPlayerTurn = Lettrix::isPlayerTurn;
    (*Lettrix::colors)(x[0], y[0]) = CellColor::InWord;
    Redraw(x[0], y[0]);
    (*Lettrix::colors)(botTurn.i, botTurn.j) = CellColor::NewLetter;
    (*Lettrix::field)(botTurn.i, botTurn.j) = botTurn.c;
    // The new cell is coloured after the first one, so a word that begins with the new letter
    // still shows it as new.
    Redraw(botTurn.i, botTurn.j);
    for (std::size_t k = 1; k < x.size(); ++k) {
        // The cells light up one by one: a five-letter word needs 4 * 0.33 = 1.32 seconds, and
        // with the pause after the loop 2.57 seconds in all.
        co_await Platform::WaitForSeconds{0.33};
        if (!(x[k] == botTurn.i && y[k] == botTurn.j)) (*Lettrix::colors)(x[k], y[k]) = CellColor::InWord;
        (*Lettrix::arrows)(x[k], y[k]) = ArrowFrom(x[k - 1], y[k - 1], x[k], y[k]);
        Redraw(x[k], y[k]);
    }
    co_await Platform::WaitForSeconds{1.25};
    for (int32_t i = 0; i < fieldSize; ++i) {
        for (int32_t j = 0; j < fieldSize; ++j) {
            // Empty cells keep their colour, so the marks that MarkAvailable may have set during
            // the animation survive.
            if ((*Lettrix::field)(i, j) != emptyCell) (*Lettrix::colors)(i, j) = CellColor::None;
            (*Lettrix::arrows)(i, j) = CellArrow::None;
            Redraw(i, j);
        }
    }
    isPlayerTurn = isOffline ? true : Lettrix::isPlayerTurn;
    // The clock restarts after the animation, so watching the word does not use up the next move's
    // time.
    turnStart = static_cast<float>(GetWorld().Time().gameSeconds);
    if (isOffline && !Lettrix::GetTurn()) EndByScore();
    isVisualizing = false;
}

// Plays the local player's move when it arrives as a Turn. The word, score and record change here
// and not when the move was sent, so each is entered once.
void Game::AcceptTurn(const Turn& turn) {
    Platform::Log::Debug("Accept" + ToUtf8(turn.wrd));
    if (playerWords != nullptr) playerWords->text += turn.wrd + u"\n";
    if (turn.wrd != skipMarker) {
        (*Lettrix::field)(turn.i, turn.j) = turn.c;
        Lettrix::words[static_cast<std::size_t>(++Lettrix::lastWord)] = turn.wrd;
        const int32_t points = WordScore(static_cast<int32_t>(turn.wrd.size()), (*Lettrix::bonuses)(turn.i, turn.j));
        AddScore(playerScores, points);
        // The echo is recorded ahead of clearing the bonus, because NoteMove hands the bonus grid
        // to the record.
        RecordOwnEcho(turn, points);
        (*Lettrix::bonuses)(turn.i, turn.j) = BonusKind::None;
    } else {
        RecordOwnEcho(turn, std::nullopt);
        // A skip also drops a letter that was placed but not played; it has to go while playerSqr
        // still names its cell.
        if (playerSqr.x >= 0) (*Lettrix::field)(playerSqr.x, playerSqr.y) = emptyCell;
    }
    isPlayerTurn = Lettrix::isPlayerTurn;
    turnStart = static_cast<float>(GetWorld().Time().gameSeconds);
    playerSqr = {};
    lastSqr = {};
    ClearSelection();
    // The server's bot is asked to move only when the second slot of myTurn is empty.
    if (!Lettrix::myTurn[1].has_value() && Lettrix::isServerBot)
        if (GameClient* controller = Client()) controller->SimulateOpponentTurn();
}

// A skip this app did not send is one the server played when the move's time ran out.
void Game::RecordOwnEcho(const Turn& turn, std::optional<int32_t> points) {
    PlayedMove move{true, turn.wrd, points};
    if (move.IsSkip()) {
        // SkipTurn adds one for each skip it sends and each returning skip takes one off. With a
        // count of 1 the echo is the player's own and leaves 0; another skip then finds 0 and is
        // marked as forced.
        move.isForcedSkip = pendingOwnSkips_ == 0;
        if (pendingOwnSkips_ > 0) --pendingOwnSkips_;
    }
    NoteMove(std::move(move), turn);
}

// Every move goes to the word lists' account and to the record that the review replays.
void Game::NoteMove(PlayedMove move, const Turn& turn) {
    // The record entry comes first because the next line moves the move's contents into played_.
    record_.moves.push_back(MoveOf(move.isLeft, turn, move.points, *Lettrix::bonuses));
    played_.push_back(std::move(move));
}

void Game::SkipTurn() {
    Platform::World& world = GetWorld();
    if (Lettrix::gameMode == GameMode::Online) {
        // The turn is given away at once, before the echo returns, so the turn buttons are
        // disabled during the wait.
        Lettrix::isPlayerTurn = false;
        isPlayerTurn = false;
        turnStart = static_cast<float>(world.Time().gameSeconds);
        // Counted before sending, so an echo that comes back during the call already finds it.
        ++pendingOwnSkips_;
        if (GameClient* controller = Client())
            controller->SendPlayerTurn(Turn{u' ', -1, 0, std::u16string(skipMarker)});
        world.SendMessage("ButtonsScript", "CloseWordsList");
        // The skip is not noted here: its echo does that through RecordOwnEcho and also removes a
        // placed letter.
        return;
    }
    if (TextLabel* list = isPlayerTurn ? playerWords : botWords) list->text += u"...\n";
    NoteMove({isPlayerTurn, std::u16string(skipMarker), std::nullopt}, Turn{});
    isPlayerTurn = !isPlayerTurn;
    Lettrix::isPlayerTurn = isPlayerTurn;
    turnStart = static_cast<float>(world.Time().gameSeconds);
    // The unplayed letter has to leave the field before OpponentTurn searches it, or the computer
    // could build a word on it.
    if (playerSqr.x >= 0) (*Lettrix::field)(playerSqr.x, playerSqr.y) = emptyCell;
    playerSqr = {};
    lastSqr = {};
    ClearSelection();
    if (letterBoard != nullptr) letterBoard->SetActive(false);
    if (Lettrix::gameMode == GameMode::AgainstComputer) OpponentTurn(std::nullopt);
    world.SendMessage("ButtonsScript", "CloseWordsList");
    SaveProgress();
}

void Game::Surrender() {
    if (Lettrix::gameMode == GameMode::Online) return;  // the server's result ends an online game
    // The side to move gives up: against the computer that is always the person.
    const bool isLeftGivingUp = Lettrix::gameMode == GameMode::AgainstComputer || isPlayerTurn;
    // The status is told from the left player's side, so a surrender by the right player on a
    // shared device is a win.
    Lettrix::gameOverStatus = isLeftGivingUp ? GameOverStatus::Lost : GameOverStatus::Won;
    endReason_ = EndReason::Surrender;
    surrenderer_ = PlateName(isLeftGivingUp);
}

// The traced word goes with the move, so a refused word does not stay above the board.
void Game::CancelTurn() {
    if (playerSqr.x >= 0) {
        (*Lettrix::field)(playerSqr.x, playerSqr.y) = emptyCell;
        // Forgotten only after its cell has been emptied. With no letter placed, just the traced
        // path and its word are cleared.
        playerSqr = {};
    }
    lastSqr = {};
    if (word != nullptr) word->text.clear();
    ClearSelection();
}

Platform::Task Game::AdsLoading() {
    if (loadingScreen != nullptr) loadingScreen->SetActive(true);
    co_await Platform::WaitForSeconds{1};
    // The call is not awaited, so the loading screen goes away after a further second, whatever
    // has become of the ad.
    AdMobWrapper::AdMobsInterstitial::ShowById(AdMobWrapper::Interstitial1);
    co_await Platform::WaitForSeconds{1};
    if (loadingScreen != nullptr) loadingScreen->SetActive(false);
}

}  // namespace LettrixGame
