// The splash in world units with the game screen's camera, so its tiles match the board's;
// the tiles drop in one after another while the splash waits.
#include "shell/SplashScreen.h"

#include "shell/Splash.h"

#include "content/screens/ScreenParts.h"

#include "game/GameArt.h"

#include "platform/Animation.h"
#include "platform/Camera.h"
#include "platform/SpriteRenderer.h"

#include <string>

namespace LettrixShell {

using namespace Platform;
namespace Art = LettrixGame::Art;

void BuildSplash(World& world) {
    GameObject& cameraObject = world.CreateObject("Main Camera");
    cameraObject.tag = "MainCamera";
    cameraObject.transform.localPosition = {2, 2.15f, -15};
    Camera& camera = cameraObject.AddComponent<Camera>();
    // Half the visible height: with the camera at y 2.15 the view runs from -3.3 to 7.6.
    camera.halfHeight = 5.45f;
    camera.backgroundColor = Art::paper;

    GameObject& title = world.CreateObject("Title");
    const std::u16string name = u"ЛЕТТРИКС";
    const float step = 0.68f;
    // Centres the row on the camera's x of 2. Eight letters have seven steps: 2 - 0.68 * 7 / 2 =
    // -0.38 for the first tile and 4.38 for the last.
    const float left = 2 - step * static_cast<float>(name.size() - 1) / 2;
    for (std::size_t k = 0; k < name.size(); ++k) {
        GameObject& tile =
            LettrixScreens::AddPanel(title, "Tile" + std::to_string(k), {left + step * static_cast<float>(k), 3.2f, 0},
                                     {0.6f, 0.6f}, k % 3 == 1 ? Art::amber : Art::cream);
        // The small negative z puts the letter nearer the camera, which stands at z -15, than its
        // tile.
        LettrixScreens::AddLabel(tile, "Letter", std::u16string(1, name[k]), 0.44f, {0, 0, -0.01f}, {0.6f, 0.6f},
                                 Art::ink, true);
        // Each tile starts 0.12 s after the one before. The last waits 0.84 s and lands at 1.24 s,
        // well within the default five-second splash.
        const float delay = 0.12f * static_cast<float>(k);
        // The Step key holds the tile at 6.2 until its delay is over, then it falls for 0.4 s. The
        // final 3.2 must equal the height given to AddPanel, or the row comes to rest elsewhere.
        tile.AddComponent<Animator>().AddClip(
            LettrixScreens::Clip("Drop", delay + 0.4f,
                                 {{"",
                                   AnimatedProperty::PositionY,
                                   {{0, 6.2f, Ease::Step}, {delay, 6.2f, Ease::EaseOut}, {delay + 0.4f, 3.2f}}}}));
        tile.GetComponent<Animator>()->defaultClip = "Drop";
    }
    LettrixScreens::AddLabel(title, "Subtitle", u"игра в слова для двоих", 0.34f, {2, 2.35f, 0}, {5.5f, 0.5f},
                             Art::tealDark);

    world.CreateObject("SplashScript").AddComponent<Splash>();
}

void RegisterSplashScreen(World& world) {
    world.RegisterScene(splashScene, BuildSplash);
}

}  // namespace LettrixShell
