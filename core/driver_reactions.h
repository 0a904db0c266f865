#pragma once
// The driver's cheer and flinch for the pieces that sit below the driving folder and cannot name the
// dinosaur (the small effect components). The driving folder installs them; until then they do nothing.
#include <functional>

namespace tt {

class Component;

struct DriverReactions {
    // Each starts the reaction as a timed sequence on `owner`, ending with it.
    static std::function<void(Component& owner)>& Happy() {
        static std::function<void(Component&)> happy;
        return happy;
    }
    static std::function<void(Component& owner)>& Scared() {
        static std::function<void(Component&)> scared;
        return scared;
    }
    static void RunHappy(Component& owner) {
        if (Happy()) Happy()(owner);
    }
};

}  // namespace tt
