// Settings live in the stored-settings store under their fixed keys; the record holds the
// values the next game uses.
#include "game/GameSettings.h"

#include "game/GameText.h"

#include "engine/Lettrix.h"

#include "platform/SettingsStore.h"
#include "platform/World.h"

#include <cmath>

namespace LettrixGame {
namespace {

// Keeps the offline game's settings in step between three places: the static fields of Lettrix,
// the world's settings store and the labels on the panels. The Change operations step a value in
// Lettrix, write it to the store and show its text; Load and LoadStoredGameSettings go the other
// way, from the store into Lettrix. The store pointer may be null: reads then give the defaults
// and writes are skipped, while Lettrix still takes the new value. Both directions use the same
// keys and text functions.
Platform::SettingsStore* Store(Platform::World& world) {
    return world.GetServices().settings;
}

constexpr std::u16string_view defaultPlayer1 = u"Левый";
constexpr std::u16string_view defaultPlayer2 = u"Правый";

// Unlike StoredInt, this writes the fallback under a missing key, so reading a name can change the
// store. Without a store it returns a copy of the fallback.
std::u16string StoredName(Platform::World& world, std::string_view key, std::u16string_view fallback) {
    Platform::SettingsStore* store = Store(world);
    if (store == nullptr) return std::u16string(fallback);
    if (!store->HasKey(key)) store->SetString(key, fallback);
    return store->GetString(key, fallback);
}

int StoredInt(Platform::World& world, std::string_view key, int fallback) {
    Platform::SettingsStore* store = Store(world);
    return store != nullptr ? store->GetInt(key, fallback) : fallback;
}

// Settings files keep the strengths 0 to 3 as they always have; Grandmaster is the next number.
// A number no strength has (a newer or damaged file) falls back to the default.
int32_t StoredDifficulty(Platform::World& world) {
    // Infant is the lowest strength accepted and offlineLevelCount the first number refused, so a
    // new strength must lie below that count to be read back.
    const int stored = StoredInt(world, "Difficulty", Difficulty::Infant);
    return stored >= Difficulty::Infant && stored < Difficulty::offlineLevelCount ? stored : Difficulty::Infant;
}

}  // namespace

std::u16string GameTypeText(int32_t gameType) {
    return gameType == GameType::WithoutBonuses ? u"5x5 без бонусов" : u"5x5 с бонусами";
}

// An unknown number reads as the Infant's text, the same strength StoredDifficulty falls back to.
std::u16string DifficultyText(int32_t difficulty) {
    switch (difficulty) {
        case Difficulty::Schoolboy: return u"Школьник";
        case Difficulty::Student: return u"Студент";
        case Difficulty::Master: return u"Магистр";
        case Difficulty::Grandmaster: return u"Гроссмейстер";
        default: return u"Младенец";
    }
}

// The presets are matched by exact float comparison, so the time must come from those constants.
// Another value is cut to whole seconds: 90.5 shows as "90 с".
std::u16string TurnTimeText(float turnTime) {
    if (turnTime == TurnTime::TwoMinutes) return u"2 минуты";
    if (turnTime == TurnTime::FiveMinutes) return u"5 минут";
    if (turnTime == TurnTime::Unlimited) return u"Вечность";
    return NumberText(static_cast<int64_t>(turnTime)) + u" с";
}

// any_cast needs the exact type: names must arrive as std::u16string and numbers as int32_t, or it
// throws std::bad_any_cast.
void ChangeGameSettings::Awake() {
    RegisterOperation("SetPlayer1Name",
                      [this](const std::any& name) { SetPlayer1Name(std::any_cast<std::u16string>(name)); });
    RegisterOperation("SetPlayer2Name",
                      [this](const std::any& name) { SetPlayer2Name(std::any_cast<std::u16string>(name)); });
    RegisterOperation("SetGameMode", [this](const std::any& value) { SetGameMode(std::any_cast<int32_t>(value)); });
    // The argument is not read, so this operation takes any payload, even an empty one.
    RegisterOperation("ChangeGameType", [this](const std::any&) { ChangeGameType(0); });
    RegisterOperation("ChangeDifficulty",
                      [this](const std::any& value) { ChangeDifficulty(std::any_cast<int32_t>(value)); });
    RegisterOperation("ChangeTurnTime",
                      [this](const std::any& value) { ChangeTurnTime(std::any_cast<int32_t>(value)); });
}

void ChangeGameSettings::Show(const std::u16string& text) {
    if (textField != nullptr) textField->text = text;
}

// The left name goes to the store only; LoadStoredGameSettings later copies it to userName for a
// game on one device.
void ChangeGameSettings::SetPlayer1Name(const std::u16string& name) {
    if (auto* store = Store(GetWorld())) store->SetString("Player1", name);
}

void ChangeGameSettings::SetPlayer2Name(const std::u16string& name) {
    Lettrix::opponentName = name;
    if (auto* store = Store(GetWorld())) store->SetString("Player2", name);
}

// The mode is not stored, so it lasts only as long as the shared record.
void ChangeGameSettings::SetGameMode(int32_t value) {
    Lettrix::gameMode = value;
}

void ChangeGameSettings::ChangeGameType(int32_t /*value*/) {
    // The sum less the current value gives the other one: a + b - a is b. This needs gameType to
    // be one of the two.
    Lettrix::gameType = GameType::WithBonuses + GameType::WithoutBonuses - Lettrix::gameType;  // they alternate
    if (auto* store = Store(GetWorld())) store->SetInt("GameType", Lettrix::gameType);
    Show(GameTypeText(Lettrix::gameType));
}

void ChangeGameSettings::ChangeDifficulty(int32_t value) {
    Lettrix::difficulty = (Lettrix::difficulty + value) % Difficulty::offlineLevelCount;
    // The remainder keeps the sign of the left operand in C++. With a count of 5, a step of -1
    // from 0 gives -1 and then 4, while a step of +1 from 4 gives 0.
    if (Lettrix::difficulty < 0) Lettrix::difficulty += Difficulty::offlineLevelCount;
    if (auto* store = Store(GetWorld())) store->SetInt("Difficulty", Lettrix::difficulty);
    Show(DifficultyText(Lettrix::difficulty));
}

// Only the sign of the value counts, so +3 moves one place like +1. Zero keeps the time but still
// stores and shows it.
void ChangeGameSettings::ChangeTurnTime(int32_t value) {
    float& time = Lettrix::turnTime;
    using namespace TurnTime;
    // The else chain keeps this to one step: with separate tests Unlimited would become
    // FiveMinutes, then TwoMinutes, then Unlimited again.
    if (value < 0) {
        if (time == Unlimited) time = FiveMinutes;
        else if (time == FiveMinutes) time = TwoMinutes;
        else if (time == TwoMinutes) time = Unlimited;
    } else if (value > 0) {
        if (time == Unlimited) time = TwoMinutes;
        else if (time == TwoMinutes) time = FiveMinutes;
        else if (time == FiveMinutes) time = Unlimited;
    }
    // The store keeps whole numbers and the loaders cast back to float, so a preset must be a
    // whole number to match its constant after loading.
    if (auto* store = Store(GetWorld())) store->SetInt("TurnTime", static_cast<int>(time));
    Show(TurnTimeText(time));
}

// A control that is not bound skips its whole block, so the matching Lettrix field also keeps its
// value. A panel can thus hold just some of the controls.
void DisplayGameSettings::Load() {
    Platform::World& world = GetWorld();
    if (playerName != nullptr && Lettrix::userName) playerName->text = *Lettrix::userName;
    if (player1Name != nullptr) player1Name->SetText(StoredName(world, "Player1", defaultPlayer1));
    if (player2Name != nullptr) {
        Lettrix::opponentName = StoredName(world, "Player2", defaultPlayer2);
        player2Name->SetText(*Lettrix::opponentName);
    }
    if (gameType != nullptr) {
        Lettrix::gameType = StoredInt(world, "GameType", GameType::WithBonuses);
        gameType->text = GameTypeText(Lettrix::gameType);
    }
    if (difficulty != nullptr) {
        Lettrix::difficulty = StoredDifficulty(world);
        difficulty->text = DifficultyText(Lettrix::difficulty);
    }
    if (turnTime != nullptr) {
        Lettrix::turnTime = static_cast<float>(StoredInt(world, "TurnTime", static_cast<int>(TurnTime::Unlimited)));
        turnTime->text = TurnTimeText(Lettrix::turnTime);
    }
    if (playerExp != nullptr) playerExp->text = NumberText(Lettrix::userExp);
}

void DisplayGameSettings::OnEnable() {
    Load();
}
void DisplayGameSettings::Start() {
    Load();
}

// These values can change while the panel is up, so they are copied every time; the stored
// settings are not reread here.
void DisplayGameSettings::Update() {
    if (playerName != nullptr && Lettrix::userName) playerName->text = *Lettrix::userName;
    if (playerLikes != nullptr) playerLikes->text = NumberText(Lettrix::playerLikes);
    if (playerExp != nullptr) playerExp->text = NumberText(Lettrix::userExp);
    if (playerRank != nullptr) playerRank->text = Lettrix::playerRank.value_or(u"");
    // The plus marks waiting invites: 3 friends with invites show as "3+".
    if (friendsCount != nullptr)
        friendsCount->text = NumberText(Lettrix::friendsCount) + (Lettrix::hasInvites ? u"+" : u"");
}

// Sets the fields without needing any control. gameMode must be set before the call, since it
// decides whether the left name replaces userName.
void LoadStoredGameSettings(Platform::World& world) {
    Lettrix::gameType = StoredInt(world, "GameType", GameType::WithBonuses);
    Lettrix::difficulty = StoredDifficulty(world);
    Lettrix::turnTime = static_cast<float>(StoredInt(world, "TurnTime", static_cast<int>(TurnTime::Unlimited)));
    const std::u16string left = StoredName(world, "Player1", defaultPlayer1);
    Lettrix::opponentName = StoredName(world, "Player2", defaultPlayer2);
    // A game on one device shows the left player's name as the user's, as the menu does.
    if (Lettrix::gameMode == GameMode::TwoOnOneDevice) Lettrix::userName = left;
}

}  // namespace LettrixGame
