// The module's start on a screen: created, it copies its settings record into the module's
// state; started, it sends the app-start report.
#pragma once
#include "promo/CrossPromoSettingsSO.h"

#include "platform/Component.h"

namespace Crosspromo {

class Initialise : public ::Platform::Component {
public:
    CrossPromoSettingsSO settings;

    void Awake() override;
    void Start() override;
};

}  // namespace Crosspromo
