// Shared set-up of the headless tests: the shipped fonts and a scene built by the test.
#pragma once
#include "platform/Camera.h"
#include "platform/Canvas.h"
#include "platform/HeadlessApp.h"

#include "engine/ContentFiles.h"

#include <functional>

inline Platform::AppOptions WithShippedFonts() {
    Platform::AppOptions options;
    options.fontDir = LettrixGame::ContentPath("fonts");
    return options;
}

// Loads a scene "Test" made of a main camera, a canvas and whatever `build` adds to the canvas.
inline void LoadTestScene(Platform::HeadlessApp& app,
                          std::function<void(Platform::World&, Platform::GameObject& canvas)> build) {
    app.GetWorld().RegisterScene("Test", [build](Platform::World& world) {
        Platform::GameObject& camera = world.CreateObject("Main Camera");
        camera.tag = "MainCamera";
        camera.AddComponent<Platform::Camera>();
        Platform::GameObject& canvas = world.CreateObject("Canvas");
        canvas.AddComponent<Platform::Canvas>();
        build(world, canvas);
    });
    app.LoadScene("Test");
    app.RunFrames(1);
}
