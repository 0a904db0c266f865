/*
 * Fades a full-screen white veil in or out: Fade makes the single component on demand, Init sets
 * its starting opacity and direction, and the overlay hook then moves the alpha and draws it each
 * frame.
 */
#include "core/fade_scene.h"

#include <algorithm>

#include "platform/host/host.h"
#include "platform/render/render.h"
#include "platform/data/serialize.h"
#include "platform/render/texture.h"
#include "platform/core/time.h"
#include "platform/data/registry.h"

namespace tt {

TT_REGISTER_COMPONENT(FadeScene) {
    t.Field("m_Color", &FadeScene::m_Color);
    t.Field("m_Dir", &FadeScene::m_Dir);
}

FadeScene* FadeScene::Fade() {
    if (!_Fade) {
        GameObject* holder = GameObject::Create("Fade Scene");
        _Fade = holder->AddComponent<FadeScene>();
    }
    return _Fade.get();
}

void FadeScene::Init(float startA, float dir) {
    DontDestroyOnLoad(&gameObject());
    m_Color = Color{1, 1, 1, startA};
    m_Dir = dir;
    m_Tex = Texture::Solid(1, 1, Color{1, 1, 1, 1});
}

void FadeScene::OnOverlay() {
    // At 60 frames a second this adds 3/60 = 0.05, so a full fade takes 20 frames.
    m_Color.a = std::clamp(m_Color.a + m_Dir * kSpeed * Time::deltaTime(), 0.0f, 1.0f);
    // once faded away it stays, fully clear; nothing to draw until the next fade
    if (!m_Tex || m_Color.a <= 0) return;
    Vec2 screen = Host::ScreenSize();
    Render::DrawTexture(Rect{0, 0, screen.x, screen.y}, m_Tex, m_Color);
}

}  // namespace tt
