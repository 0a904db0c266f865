#pragma once
// The first two scenes: the studio's mark with its jingle, then the game's logo with a truck arriving.
// Neither needs the child to do anything; the logo may be skipped with a tap once the truck is in.
#include "platform/core/object.h"
#include "platform/core/sequence.h"

namespace tt {

class SplashScreen : public Component {
    TT_COMPONENT(SplashScreen)
 public:
    Ref<GameObject> _Brambly;  // the studio's mark

    void OnStart() override;

 private:
    Sequence Intro();
};

class Logo : public Component {
    TT_COMPONENT(Logo)
 public:
    Ref<GameObject> m_Logo_1;  // slides into place
    Ref<GameObject> m_Logo_2;  // shown when the truck arrives
    bool canClick = false;

    void OnStart() override;
    void OnOverlay() override;

 private:
    Sequence AudiosPlay();
};

}  // namespace tt
