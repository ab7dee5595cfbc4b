// The splash screen's behaviour: shows itself for a while, then loads the menu screen.
#pragma once
#include "platform/Component.h"

namespace LettrixShell {

inline constexpr const char* splashScene = "Splash";
inline constexpr const char* menuScene = "NewMenu";

class Splash : public Platform::Component {
public:
    double splashSeconds = 5;  // game-clock seconds before the menu is loaded

    void Start() override;

private:
    Platform::Task Run();
};

}  // namespace LettrixShell
