#pragma once
// New parts and their welding. A robot arm leaves a new part on its job site; the part then installs
// itself: it pops forward, takes the old part's place (which fades out), removes the job's marker,
// settles into the car's drawing order and is welded on with sparks. A new lamp stays dull until the
// paint roller has passed it; a new cover swings to its final angle and puffs smoke.
#include <cstdint>
#include <vector>

#include "platform/core/object.h"
#include "platform/core/sequence.h"
#include "platform/data/serialize.h"

namespace tt {

class Animator;
class ParticleSystem;
class ReoairShopManage;
class SpriteRenderer;

class NewObjectManage : public Component {
    TT_COMPONENT(NewObjectManage)
 public:
    enum class NewObjectKind : int32_t { Light = 0, Cover = 1, Other = 2 };

    NewObjectKind _newObjectKind = NewObjectKind::Other;
    Vec2 forwardPosition{1, 0.5f};  // where it pops out, from the site, before fitting
    int onCarOrder = 44;            // sorting order once fitted
    float angleZ = 0;               // a cover's final angle
    std::vector<Ref<GameObject>> spark;
    Ref<GameObject> CoverSmoke;

    void OnStart() override;

    // Run once the arm has made the part a child of its job site ("OldObject" and "Point" below it).
    Sequence InstallNewObject();
    void LightClean();
    void ChangeClean();

 private:
    void SetOrder(int order);
    Ref<Animator> anim;
    Ref<SpriteRenderer> spriteRenderer;
    Ref<GameObject> posPoint;
    Ref<ReoairShopManage> _reoairShopManage;
};

// A short welding flash: runs when its object becomes active, then removes itself.
class WeldingSpark : public Component {
    TT_COMPONENT(WeldingSpark)
 public:
    float showTime = 2;
    Ref<GameObject> spark;             // the glow
    Ref<ParticleSystem> _particleSystem;

    void OnEnable() override;

 private:
    Sequence Show();
    bool m_shown = false;
};

TT_ENUM(NewObjectManage::NewObjectKind, Light, Cover, Other)

}  // namespace tt
