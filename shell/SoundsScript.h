// Plays sound effects by name: each element of audioClips carries one effect (an AudioSource)
// and is found by its object name.
#pragma once
#include "platform/Component.h"
#include "platform/GameObject.h"

#include <string>
#include <vector>

namespace LettrixShell {

class SoundsScript : public Platform::Component {
public:
    std::vector<Platform::GameObject*> audioClips;

    void Awake() override;
    // "Win" picks one of the two winning effects, "Win0" or "Win1"; every element of the
    // resulting name plays, a name without an element plays nothing.
    void PlaySound(std::string name);
};

}  // namespace LettrixShell
