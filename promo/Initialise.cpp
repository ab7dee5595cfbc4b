#include "promo/Initialise.h"

#include "promo/Main.h"
#include "promo/Reports.h"

namespace Crosspromo {

void Initialise::Awake() {
    Main::Apply(settings);
}

// Once per run: the menu that carries the component comes back after every game, and each of
// those is not a start of the app.
void Initialise::Start() {
    if (Main::isAppStartReported) return;
    Main::isAppStartReported = true;
    Reports::ReportApplicationStarted(GetWorld());
}

}  // namespace Crosspromo
