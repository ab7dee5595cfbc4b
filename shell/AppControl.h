// What the app's controller needs from the program around it and the platform does not offer
// as a service: quitting, keeping the screen awake, and hearing that the window regained focus.
#pragma once
#include "platform/World.h"

#include <functional>

namespace LettrixShell {

// The program sets what quitting means (the window's loop ends); without it Quit only logs.
void SetQuitHandler(std::function<void()> handler);
void Quit();

// Keeps the display from dimming or locking while the app runs (a phone's "keep awake").
void KeepScreenAwake();

// Sends "OnApplicationFocus" with true to "Client" whenever the window regains the input
// focus; losing it sends false. For a windowed run; headless runs never see focus changes.
void WatchWindowFocus(Platform::World& world);
void StopWatchingWindowFocus();

}  // namespace LettrixShell
