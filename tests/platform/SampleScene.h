// A small two-scene sample that exercises the platform layer the way a screen does: objects,
// messages, a task waiting game and real time, a button that changes the scene, a kept object,
// an animation and Cyrillic text.
#pragma once
#include "platform/World.h"

namespace SampleScene {

// Registers "SampleMenu" and "SampleBoard".
void Register(Platform::World& world);

// Counts what happened to it; lives on the kept object "Keeper".
class Keeper : public Platform::Component {
public:
    int scenesSeen = 0;
    int pings = 0;
    bool hasWaitedGameTime = false;
    bool hasWaitedRealTime = false;
    void Awake() override;
    void Start() override;

private:
    Platform::Task WaitBoth();
};

}  // namespace SampleScene
