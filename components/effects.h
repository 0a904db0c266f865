#pragma once
// Small components that scenes attach to add sound, animation or drawing to an object without a script
// of its own: sounds named by animation events, an animation that runs only while seen, a skeleton that
// livens up near the truck, a blend mode by name, a terrain-editing aid, and an object kept at a point
// of the view (the goods basket in its top corner).
#include <string>
#include <vector>

#include "platform/anim/animation.h"
#include "platform/anim/skeleton.h"
#include "platform/core/object.h"
#include "platform/data/serialize.h"
#include "platform/render/render.h"
#include "platform/render/terrain.h"

namespace tt {

// Operations for animation-clip events; "Play" ones only while its sprite is on screen.
class AE_Audio : public Component {
    TT_COMPONENT(AE_Audio)
 public:
    void OnStart() override;

    void AE_DefaultPlayAudio(const std::string& audioName);
    void AE_DefaultMultPlayAudio(const std::string& audioName);
    void AE_PlayAudio(const std::string& audioName);
    void AE_MultPlayAudio(const std::string& audioName);
    void AE_StopAudio(const std::string& audioName);
    void AE_PlayLoopAudio(const std::string& audioName);
    // One of the names (split at each blank) at random.
    void AE_PlayRandomAudio(const std::string& audioNames);

 private:
    bool Seen() const;
    Ref<SpriteRenderer> m_Sprite;
};

class AutoAnimatorEnable : public Component {
    TT_COMPONENT(AutoAnimatorEnable)
 public:
    void OnStart() override;
    void OnBecameVisible() override;
    void OnBecameInvisible() override;

 private:
    Ref<Animator> m_Animator;
};

class SkeletonPlay : public Component {
    TT_COMPONENT(SkeletonPlay)
 public:
    Ref<GameObject> trigger;

    void OnStart() override;

    static constexpr float kNearTimeScale = 0.5f, kAwayTimeScale = 0.2f;

 private:
    Ref<SkeletonAnimation> _SA;
};

// Maps the renderers' shader names to the engine's blend modes: "alpha", "additive".
class ApplyCustomShader : public Component {
    TT_COMPONENT(ApplyCustomShader)
 public:
    std::vector<std::string> m_Shaders;  // one per renderer of the object, in order

    void OnStart() override;
};

class ProceduralInsert : public Component {
    TT_COMPONENT(ProceduralInsert)
 public:
    Ref<PathTerrain> terrain;

    void OnUpdate() override;
};

// Keeps the object at a point of the main camera's view, on the play field, however the camera follows
// or stretches and whatever the screen's shape.
class ViewAnchor : public Component {
    TT_COMPONENT(ViewAnchor)
 public:
    Vec2 viewport{0.9f, 0.86f};  // (0, 0) bottom left, (1, 1) top right

    void OnLateUpdate() override;
    void Place();
};

}  // namespace tt
