// Nothing else is loaded meanwhile and there is no other way out of the splash screen.
#include "shell/Splash.h"

#include "platform/World.h"

namespace LettrixShell {

Platform::Task Splash::Run() {
    co_await Platform::WaitForSeconds{splashSeconds};
    GetWorld().LoadScene(menuScene);
}

void Splash::Start() {
    StartTask(Run());
}

}  // namespace LettrixShell
