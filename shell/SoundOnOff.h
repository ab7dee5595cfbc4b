// The app's sound switch: the master volume, kept across restarts under "Volume" (1 on, 0 off).
#pragma once
#include "platform/Component.h"
#include "platform/GameObject.h"

namespace LettrixShell {

class SoundOnOff : public Platform::Component {
public:
    Platform::GameObject* soundOff = nullptr;  // visible while the sound is off

    void Awake() override;
    void Start() override;
    void SoundOn();
    void SoundOff();

private:
    void Apply(float volume);
};

// The stored volume made the master volume; the value applied.
float ApplyStoredVolume(Platform::World& world);

}  // namespace LettrixShell
