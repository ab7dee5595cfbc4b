// Sounds are read from the content folder on first use and shared by every source.
#include "game/GameSounds.h"

#include "engine/ContentFiles.h"

#include <map>
#include <string>
#include <utility>

namespace LettrixGame {

// Hands out sound clips by name, sharing one loaded clip per sound service among its users.
// AddSound puts a source on an object and takes its clip from GameSound.
std::shared_ptr<Platform::SoundClip> GameSound(Platform::Audio* audio, std::string_view name) {
    if (audio == nullptr) return nullptr;
    // Weak pointers let a clip go with its last owner; the next request finds the pointer expired
    // and loads the file again.
    static std::map<std::pair<const Platform::Audio*, std::string>, std::weak_ptr<Platform::SoundClip>> loaded;
    const auto key = std::make_pair(static_cast<const Platform::Audio*>(audio), std::string(name));
    if (auto clip = loaded[key].lock()) return clip;
    auto clip = audio->Load(ContentPath("sounds/" + std::string(name) + ".wav"));
    loaded[key] = clip;
    return clip;
}

Platform::AudioSource& AddSound(Platform::GameObject& object, Platform::Audio* audio, std::string_view name,
                                float volume) {
    auto& source = object.AddComponent<Platform::AudioSource>();
    source.clip = GameSound(audio, name);
    source.volume = volume;
    return source;
}

}  // namespace LettrixGame
