// The three templates of the board: the cell, the keyboard key and the seven bonus badges.
#pragma once
#include "platform/Audio.h"
#include "platform/GameObject.h"

#include <vector>

namespace LettrixScreens {

Platform::Template CellTemplate(Platform::Audio* audio);
Platform::Template KeyTemplate();
std::vector<Platform::Template> BonusTemplates(Platform::Audio* audio);

}  // namespace LettrixScreens
