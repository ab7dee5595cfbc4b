// Only the values 1 and 0 are ever written; showing or hiding soundOff after a change is the
// controls' job, so a switch built of two buttons can swap its own looks.
#include "shell/SoundOnOff.h"

#include "platform/Audio.h"
#include "platform/SettingsStore.h"
#include "platform/World.h"

namespace LettrixShell {

float ApplyStoredVolume(Platform::World& world) {
    const Platform::Services& services = world.GetServices();
    const float volume = services.settings != nullptr ? services.settings->GetFloat("Volume", 1.0f) : 1.0f;
    if (services.audio != nullptr) services.audio->SetMasterVolume(volume);
    return volume;
}

void SoundOnOff::Awake() {
    RegisterOperation("SoundOn", [this](const std::any&) { SoundOn(); });
    RegisterOperation("SoundOff", [this](const std::any&) { SoundOff(); });
}

void SoundOnOff::Start() {
    const float volume = ApplyStoredVolume(GetWorld());
    if (soundOff != nullptr) soundOff->SetActive(volume == 0.0f);
}

void SoundOnOff::Apply(float volume) {
    const Platform::Services& services = GetWorld().GetServices();
    if (services.audio != nullptr) services.audio->SetMasterVolume(volume);
    if (services.settings != nullptr) services.settings->SetFloat("Volume", volume);
}

void SoundOnOff::SoundOn() {
    Apply(1.0f);
}
void SoundOnOff::SoundOff() {
    Apply(0.0f);
}

}  // namespace LettrixShell
