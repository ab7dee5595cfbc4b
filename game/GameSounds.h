// The shipped sound effects (content/sounds/*.wav), loaded once per sound service.
#pragma once
#include "platform/Audio.h"
#include "platform/GameObject.h"

#include <memory>
#include <string_view>

namespace LettrixGame {

// Null when the world has no sound service or the file cannot be read.
std::shared_ptr<Platform::SoundClip> GameSound(Platform::Audio* audio, std::string_view name);

// An AudioSource playing the named effect, on `object`.
Platform::AudioSource& AddSound(Platform::GameObject& object, Platform::Audio* audio, std::string_view name,
                                float volume = 0.8f);

}  // namespace LettrixGame
