#pragma once
// Small props along the maps that answer the vehicle or a finger with a short show: a pot full of
// candies, a treasure chest, stars, a rocket booster, a lighthouse, a falling rock, a smoking pipe, a
// dandelion, balloons, a bubble machine, a bubbling pool and neon signs.
//
// Zones count a vehicle once, however many bodies it has; the Car is found upwards from the collider.
#include <memory>
#include <vector>

#include "platform/anim/animation.h"
#include "platform/core/object.h"
#include "platform/core/sequence.h"
#include "platform/data/resources.h"
#include "platform/data/serialize.h"
#include "platform/physics/physics2d.h"
#include "platform/render/render.h"
#include "platform/ui/ui.h"
#include "world/world_contact.h"

namespace tt {

class Pot : public Component {
    TT_COMPONENT(Pot)
 public:
    Ref<Animator> anim;
    std::vector<Ref<GameObject>> potDebris;  // shards: a body and a collider each
    TemplateRef candy;                        // the candy group; it carries a CandyMove
    bool broken = false;

    void OnStart() override;
    Sequence CandyShow();
    void IgnoresCrapCarCollision();

    static void Check(const Pot& p, std::vector<DataFault>& out);

 private:
    bool m_usable = false;
};

class CandyMove : public Component {
    TT_COMPONENT(CandyMove)
 public:
    std::vector<Ref<GameObject>> candy;        // bodies with colliders
    std::vector<Ref<GameObject>> candySprite;  // the drawn child of each, same order
    Ref<GameObject> targetObject;

    void OnStart() override;
    Sequence MoveStart();

    static void Check(const CandyMove& c, std::vector<DataFault>& out);
};

class Treasure : public Component {
    TT_COMPONENT(Treasure)
 public:
    Ref<GameObject> glitter;
    std::vector<Ref<GameObject>> m_Treasure;  // gems: a scale tween and a collider, both off in the map

    void OnStart() override;
    void OnTriggerEnter2D(Collider2D& other) override;
};

class Star : public Component {
    TT_COMPONENT(Star)
 public:
    void OnTriggerEnter2D(Collider2D& other) override;

 private:
    bool m_taken = false;
};

class Rocket : public Component {
    TT_COMPONENT(Rocket)
 public:
    Ref<SpriteRenderer> _spriteRenderer;
    Ref<Animator> _FireAnim;
    Vec2 speedUp{60, 12};

    void OnStart() override;
    void OnTriggerEnter2D(Collider2D& other) override;
    void SpritShow();
    void FireShow(Car& car);
};

class Lighthouse : public Component {
    TT_COMPONENT(Lighthouse)
 public:
    Ref<GameObject> m_Trigger;
    Ref<GameObject> light;  // a sprite and an Animator
    Ref<Animator> lightAnim;
    std::shared_ptr<Sprite> darkLight;
    Ref<SpriteRenderer> doorSprite;
    std::shared_ptr<Sprite> darkDoor, brightDoor;
    Ref<GameObject> fireworks;

    void OnStart() override;
    void LightOpen();
    void LightClose();

    static void Check(const Lighthouse& l, std::vector<DataFault>& out);

 private:
    ZoneVisitors m_inside;
    bool m_usable = false;
};

class CrushedStonesEffect : public Component {
    TT_COMPONENT(CrushedStonesEffect)
 public:
    Ref<GameObject> go;  // removed at the end
    Ref<GameObject> m_Trigger;
    float existTime = 0.5f;
    std::vector<Ref<GameObject>> stone;

    void OnStart() override;
    Sequence DestoryTones();

    static void Check(const CrushedStonesEffect& c, std::vector<DataFault>& out);

 private:
    void Burst();
    bool m_burst = false;
    bool m_usable = false;
};

class PipingSmoke : public Component {
    TT_COMPONENT(PipingSmoke)
 public:
    Ref<Animator> smokeAnim;

    void OnStart() override;
    void OnTriggerEnter2D(Collider2D& other) override;
    void OnTriggerExit2D(Collider2D& other) override;

 private:
    ZoneVisitors m_inside;
};

class Dandelion : public Component {
    TT_COMPONENT(Dandelion)
 public:
    Ref<Animator> anim;

    void OnStart() override;
    void OnTriggerEnter2D(Collider2D& other) override;
};

class ClickBallon : public Component, public UIHandler {
    TT_COMPONENT(ClickBallon)
 public:
    std::shared_ptr<Sprite> balloon;  // the burst balloon
    Color color;
    bool press = false;

    void OnPress(bool pressed) override;
    Sequence Burst();
};

class POPspawn;

class POPMachine : public Component {
    TT_COMPONENT(POPMachine)
 public:
    Ref<GameObject> playTrigger;
    std::vector<Ref<POPspawn>> _popSpawn;

    void OnStart() override;
    void TriggerShow();

    static void Check(const POPMachine& m, std::vector<DataFault>& out);
};

class POPspawn : public Component {
    TT_COMPONENT(POPspawn)
 public:
    TemplateRef POP;  // a POPAnimation, a body and a trigger collider
    float gapTime = 0.7f;
    int exitTime = 15;
    Vec2 POPSize{6, 11};
    Vec2 horizontalForce{10, 13};
    Vec2 verticalForce{0, 4};
    float linearDrag = 0.5f;
    float size = 0;

    void POPPlay();
    GameObject* SpawnPop();

    static void Check(const POPspawn& s, std::vector<DataFault>& out);
};

class POPAnimation : public Component {
    TT_COMPONENT(POPAnimation)
 public:
    int time = 15;

    void OnStart() override;
    void OnTriggerEnter2D(Collider2D& other) override;
    void DrawAnimation();

 private:
    bool m_popped = false;
};

class Bubble : public Component {
    TT_COMPONENT(Bubble)
 public:
    std::vector<Ref<GameObject>> bubbles;
    std::vector<Ref<Animator>> bubbleAnims;
    int num = 0;

    void OnStart() override;

    static void Check(const Bubble& b, std::vector<DataFault>& out);
};

class NeonLight : public Component {
    TT_COMPONENT(NeonLight)
 public:
    enum class LightKind { Loop, Gap, Total, GapTotal };

    LightKind _lightKind = LightKind::Loop;
    float delayTime = 0;
    float gapTime = 0.1f;
    int num = 0;
    std::vector<Ref<GameObject>> light;

    void OnStart() override;
    void NeonLightLoopShow();
    void NeonLightGapShow();
    void NeonLightTotalShow();
    void NeonLightGapTotalShow();

    static void Check(const NeonLight& n, std::vector<DataFault>& out);

 private:
    void ShowGap();
    void ShowTotal();
};

TT_ENUM(NeonLight::LightKind, Loop, Gap, Total, GapTotal)

}  // namespace tt
