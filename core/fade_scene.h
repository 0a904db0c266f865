#pragma once
// The white veil over the whole screen that hides every scene switch. One per run, on the persistent
// object "Fade Scene"; it is drawn in the overlay pass, over the world and the UI.
#include <memory>

#include "platform/core/math.h"
#include "platform/core/object.h"

namespace tt {

class Texture;

class FadeScene : public Component {
    TT_COMPONENT(FadeScene)
 public:
    // --- state (the veil is made from code, never from scene data)
    std::shared_ptr<Texture> m_Tex;   // one white texel, stretched over the screen
    Color m_Color{1, 1, 1, 0};        // white; its alpha is the current opacity
    float m_Dir = -1;                 // +1 while fading to white, -1 while fading back
    static inline Ref<FadeScene> _Fade;

    // Alpha moves 3 per second of frame time, so a whole fade lasts about a third of a second.
    static constexpr float kSpeed = 3;

    // --- hooks
    void OnOverlay() override;

    // --- operations
    // The veil, made on first use.
    static FadeScene* Fade();
    // Start fading the screen to white (from clear) / fading the white away (from full white). A fade
    // asked for while another runs starts again from its own start value.
    static void FadeOut() { Fade()->Init(0, +1); }
    static void FadeIn() { Fade()->Init(1, -1); }
    void Init(float startA, float dir);
    float alpha() const { return m_Color.a; }
};

}  // namespace tt
