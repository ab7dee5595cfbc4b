/*
 * Turns a "PlaySound" message into playback of every audioClips element with that object name,
 * after "Win" has been given a random number.
 */
#include "shell/SoundsScript.h"

#include "platform/Audio.h"
#include "platform/World.h"

namespace LettrixShell {

void SoundsScript::Awake() {
    RegisterOperation("PlaySound", [this](const std::any& name) {
        // any_cast matches the exact type, so a string literal needs its own branch; other types
        // are ignored.
        if (const auto* text = std::any_cast<std::string>(&name)) PlaySound(*text);
        else if (const auto* literal = std::any_cast<const char*>(&name)) PlaySound(*literal);
    });
}

void SoundsScript::PlaySound(std::string name) {
    if (name == "Win") name += std::to_string(GetWorld().GetRandom().Range(0, 2));
    for (Platform::GameObject* element : audioClips) {
        if (element == nullptr || element->name != name) continue;
        if (auto* source = element->GetComponent<Platform::AudioSource>()) source->Play();
    }
}

}  // namespace LettrixShell
