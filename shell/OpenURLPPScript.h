// The privacy-policy link: opens the policy page on the maker's web site in the browser (or,
// where none starts, puts its address on the clipboard and says so).
#pragma once
#include "platform/Component.h"

namespace LettrixShell {

class OpenURLPPScript : public Platform::Component {
public:
    void Awake() override;
    void OpenURL();
};

}  // namespace LettrixShell
