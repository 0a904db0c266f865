#pragma once
// Animals and figures that answer the vehicle coming near: a crocodile snaps out of the water, a mummy
// climbs out of its coffin and paces, a stone face pulls a face, an eye blinks in its hole, a saucer
// trails the truck and flies off, a big fish roams its pond, a water bird walks and flies away, an
// octopus gets excited and a submarine cruises its route.
//
// Each hears its zone through the relay and counts a vehicle once, however many bodies it has.
#include <vector>

#include "platform/anim/animation.h"
#include "platform/anim/skeleton.h"
#include "platform/core/object.h"
#include "platform/core/sequence.h"
#include "platform/data/serialize.h"
#include "platform/physics/physics2d.h"
#include "platform/ui/ui_tween.h"
#include "world/world_contact.h"

namespace tt {

class Crocodile : public Component {
    TT_COMPONENT(Crocodile)
 public:
    Ref<GameObject> crocodile;   // the animal; its Animator is crocodileAnim
    Ref<Animator> crocodileAnim;
    Ref<GameObject> m_Trigger;

    void OnStart() override;
    Sequence CrocodileSleep();
    Sequence CrocodileWakeUp();

    static void Check(const Crocodile& c, std::vector<DataFault>& out);

 private:
    void SnapTo(float x, float seconds);
    bool m_usable = false;
};

class Mummy : public Component {
    TT_COMPONENT(Mummy)
 public:
    enum class MummyState { Sleep, LeftWalk, RightWalk };

    MummyState _mummyState = MummyState::Sleep;
    Ref<Animator> coffinAnim;
    Ref<GameObject> mummy;  // the figure: a body and a collider
    Ref<Animator> mummyAnim;
    int walkRadius = 3;
    float LPX = 0;

    void OnStart() override;
    void OnUpdate() override;
    void ChangeState() { _mummyState = MummyState::RightWalk; }
    void IgnoreCollision(Car& car);

    static void Check(const Mummy& m, std::vector<DataFault>& out);

 private:
    void WakeUp(Collider2D& other);
    bool m_usable = false;
};

class StoneFigure : public Component {
    TT_COMPONENT(StoneFigure)
 public:
    enum class FaceSate { Laugh, Anger, Sleepy, Sneeze };

    FaceSate _faceState = FaceSate::Laugh;
    Ref<Animator> anim;
    Ref<GameObject> m_Trigger;

    void OnStart() override;
    void FaceShow();
    static const char* FaceBool(FaceSate face);

    static void Check(const StoneFigure& s, std::vector<DataFault>& out);

 private:
    ZoneVisitors m_inside;
    bool m_usable = false;
};

class HoleEye : public Component {
    TT_COMPONENT(HoleEye)
 public:
    Ref<GameObject> m_Trigger;
    Ref<Animator> anim;

    void OnStart() override;
    Sequence AudioPlay();

    static void Check(const HoleEye& h, std::vector<DataFault>& out);

 private:
    ZoneVisitors m_inside;
    bool m_usable = false;
};

class UFOSmoothFollow : public Component {
    TT_COMPONENT(UFOSmoothFollow)
 public:
    enum class UFOState { Wait, Follow, Leave };

    UFOState _uFOState = UFOState::Wait;
    Ref<GameObject> UFOLight;  // the beam: a TweenScale (opens) and a TweenAlpha (fades)
    Ref<GameObject> target;
    int smoothX = 2, smoothY = 2;  // share of the gap closed per second
    float UFOLeaveSpeed = 2.5f;
    Ref<GameObject> follow_Trrigger;

    void OnStart() override;
    void OnFixedStep() override;
    Sequence UFOLeave();

    static constexpr float kHover = 6;  // how far above the vehicle it trails
    static void Check(const UFOSmoothFollow& u, std::vector<DataFault>& out);

 private:
    bool m_usable = false;
};

class BigFish : public Component {
    TT_COMPONENT(BigFish)
 public:
    enum class Direction { Left, Right };

    Direction m_Dir = Direction::Right;
    Vec3 _Target;
    float m_LimitMinX = -15, m_LimitMaxX = 12, m_LimitMinY = -2, m_LimitMaxY = 2;
    float m_MoveTime = 4;
    Vec2 m_MinPos{4, 1}, m_MaxPos{7, 3};
    Vec3 m_v3;
    int X_Dir = 1, Y_Dir = 1;
    float X = 0, Y = 0;
    float m_RandomValue = 1;  // the fish's size

    void OnStart() override;
    void BigFishMove();
    void RandomPos();
    Direction _Dir() const { return m_Dir; }
    void SetDir(Direction dir);

    static constexpr float kShortestMove = 3;
    static constexpr int kMaxDraws = 64;  // a pond too small to swim in: the fish stays put
    static void Check(const BigFish& f, std::vector<DataFault>& out);

 private:
    bool m_usable = false;
};

class WaterBird : public Component {
    TT_COMPONENT(WaterBird)
 public:
    enum class BirdState { LeftWalk, RightWalk, Fly };

    BirdState _birdState = BirdState::LeftWalk;
    Ref<Animator> birdAnimator;
    float walkRadius = 2;
    float LPX = 0;
    Ref<GameObject> m_Trigger;

    void OnStart() override;
    void OnUpdate() override;
    void BirdFly();
    void IgnoreCollision();

    static void Check(const WaterBird& b, std::vector<DataFault>& out);

 private:
    void FlyAway(Collider2D& other);
    bool m_usable = false;
};

class Octopus : public Component {
    TT_COMPONENT(Octopus)
 public:
    Ref<SkeletonAnimation> _SA;
    Ref<TweenPosition> _TP;
    Ref<GameObject> trigger;

    void OnStart() override;

    static void Check(const Octopus& o, std::vector<DataFault>& out);

 private:
    ZoneVisitors m_inside;
    bool m_usable = false;
};

class UBoat : public Component {
    TT_COMPONENT(UBoat)
 public:
    Ref<GameObject> uBoat;  // the submarine, with a trigger collider
    int speed = 3;
    std::vector<Ref<GameObject>> paths;

    void OnStart() override;

    static void Check(const UBoat& u, std::vector<DataFault>& out);
};

TT_ENUM(Mummy::MummyState, Sleep, LeftWalk, RightWalk)
TT_ENUM(StoneFigure::FaceSate, Laugh, Anger, Sleepy, Sneeze)
TT_ENUM(UFOSmoothFollow::UFOState, Wait, Follow, Leave)
TT_ENUM(BigFish::Direction, Left, Right)
TT_ENUM(WaterBird::BirdState, LeftWalk, RightWalk, Fly)

}  // namespace tt
