#pragma once
// The cleaner: a suction machine on a hose for the wrecks that come in with a lump of old jam. Called
// by the director it swings down to its waiting place. The child drags its mouth onto the jam and lets
// go: it flies to its working place, sucks the jam away (blobs run along the hose) and leaves the shop
// upwards for good. A tap on the jam itself makes it do the same by itself.
#include <cstdint>

#include "platform/core/object.h"
#include "platform/core/sequence.h"
#include "platform/data/serialize.h"

namespace tt {

class Animator;
class Collider2D;
class DragObject;
class Hose;
class ParticleSystem;
class ReoairShopManage;

class Cleaner : public Component {
    TT_COMPONENT(Cleaner)
 public:
    enum class CleanerState : int32_t { Hide = 0, Free = 1, Work = 2 };

    // --- scene data
    CleanerState _cleanerState = CleanerState::Hide;
    Ref<GameObject> suckerMouth;           // turned and squashed while it works
    Ref<GameObject> jam;                   // the jam seen inside the machine, with its animator
    Ref<ParticleSystem> _particleSystem;   // the suction
    Color green, red;                      // the jam of a LuxuryCarA, of a SportsCarB
    Vec2 waitPos{7, 6.2f};
    Vec2 workPos;
    Ref<Hose> _hose;

    void OnStart() override;
    void OnUpdate() override;

    // Called by the director once the cleaner is active: it comes to its waiting place.
    void CleanerCome();
    // The tap on the jam: cleans by itself.
    Sequence CleanerAutomation(Ref<GameObject> j, Ref<GameObject> p);

    // Whether a finger may still start a cleaning (free and not yet cleaning).
    bool cleaning() const { return m_cleaning; }

    static constexpr Vec2 kRange{8, 6};

 private:
    void OnCleanerPress(bool down);
    void OnJamStay(Collider2D& other);
    void Return();
    void SetTouchable(bool on);
    void StartCleaning();
    Sequence Cleaning();
    Sequence StandUp(float leadTime);

    Ref<Animator> jamAnim, expireJamAnim;
    Ref<DragObject> _uIDragObject;
    Ref<GameObject> point;
    Ref<ReoairShopManage> _reoairShopManage;
    bool onPress = false;
    bool m_cleaning = false;  // the one cleaning has begun: nothing starts another
};

// On the jam site of a wreck: a tap on the jam sends the free cleaner to clean it.
class ExpireJamOnPress : public Component {
    TT_COMPONENT(ExpireJamOnPress)
 public:
    Ref<GameObject> jam;    // the jam on the wreck, tappable, with its animator
    Ref<GameObject> point;  // the job marker

    void OnStart() override;

 private:
    void OnJamClick();
    Ref<ReoairShopManage> _reoairShopManage;
    Ref<Cleaner> _cleaner;
};

TT_ENUM(Cleaner::CleanerState, Hide, Free, Work)

}  // namespace tt
