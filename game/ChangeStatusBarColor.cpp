// Turn-change and low-time effects of the status bar, and the waiting window's clock.
#include "game/ChangeStatusBarColor.h"

#include "game/GameText.h"

#include "engine/Lettrix.h"

#include "platform/Animation.h"
#include "platform/Audio.h"
#include "platform/World.h"

namespace LettrixGame {
namespace {

// Turns flags and times read on each update into clips, sounds and a clock text.
// ChangeStatusBarColor remembers the last turn and low-time flags, so its sounds play on a change
// and not on every frame. WaitForGame stores the time when it is enabled and shows the difference.
// The helpers do nothing for a null object or a missing component.
void PlayClip(Platform::GameObject* object, const std::string& clip) {
    if (object == nullptr) return;
    if (auto* animator = object->GetComponent<Platform::Animator>()) animator->Play(clip);
}

bool IsAnimating(const Platform::GameObject* object) {
    if (object == nullptr) return false;
    const auto* animator = object->GetComponent<Platform::Animator>();
    return animator != nullptr && animator->IsPlaying();
}

void PlaySource(Platform::GameObject* object) {
    if (object == nullptr) return;
    if (auto* source = object->GetComponent<Platform::AudioSource>()) source->Play();
}

long SecondsOfDay(const std::tm& t) {
    return t.tm_hour * 3600L + t.tm_min * 60L + t.tm_sec;
}

}  // namespace

void ChangeStatusBarColor::Start() {
    // Starting from the opposite of the shared flag lets the first Update see a change when
    // isPlayerTurn agrees with it.
    lastIsPlayerTurn = !Lettrix::isPlayerTurn;
}

void ChangeStatusBarColor::Update() {
    if (isPlayerTurn != lastIsPlayerTurn) {
        PlayClip(isPlayerTurn ? playerAvatar : opponentAvatar, "Green");
        lastIsPlayerTurn = isPlayerTurn;
        // f is still false at the first change, so the opening flash makes no sound.
        if (f) PlaySource(&Owner());
        else f = true;
    }
    if (badTime) {
        if (!IsAnimating(time) && !IsAnimating(status)) PlayClip(isPlayerTurn ? status : time, "BadTime");
        if (badTime != lastBadTime) {
            PlaySource(badTimeSound);
            lastBadTime = badTime;
        }
    } else {
        lastBadTime = false;
    }
}

void WaitForGame::OnEnable() {
    startTime = GetWorld().LocalDateTime();
}

std::u16string WaitForGame::ElapsedText(long seconds) {
    const long s = seconds % 60;
    return NumberText(seconds / 60) + u":" + (s < 10 ? u"0" : u"") + NumberText(s);
}

void WaitForGame::Update() {
    if (time == nullptr) return;
    long elapsed = SecondsOfDay(GetWorld().LocalDateTime()) - SecondsOfDay(startTime);
    // Only times of day are compared, so a wait across midnight is negative: from 23:59:50 to
    // 00:00:05 is 5 - 86390 = -86385, and adding 86400 gives 15 seconds.
    if (elapsed < 0) elapsed += 86400;
    time->text = ElapsedText(elapsed);
}

}  // namespace LettrixGame
