// A bare World stepped by hand, frame by frame, 1/30 s of real time apart.
#pragma once
#include "platform/World.h"

struct SteppedWorld {
    Platform::World world;
    double now = 0;
    void Run(int count = 1) {
        for (int i = 0; i < count; ++i) {
            world.BeginFrame(Platform::Seconds(now));
            world.Advance();
            world.EndFrame();
            now += 1.0 / 30;
        }
    }
};
