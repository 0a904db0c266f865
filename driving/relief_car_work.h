#pragma once
// What every truck's machine has in common, and all that the towing sequence knows of a machine.
//
// How a machine and PullCarProcess work together:
//  1. The machine is a component on the truck's root object (ScenePrepareManage::playerTarget), derived
//     from ReliefCarWork; style() names the truck it belongs to.
//  2. From 2 s after it starts, once a second, Place() is called until it returns true: it moves the stop
//     zone and the camera goal beside the wreck (PlaceBeside) and reads the machine's per-wreck settings.
//     A wreck kind outside the machine's table: warn, place nothing, return true.
//  3. When the child presses the wreck, PullCarProcess calls BeginWork(): StartWork() runs once, on the
//     machine itself (so it ends with the truck). StartWork takes the wreck with TakeScrapCar().
//  4. With the wreck loaded, the machine calls HandBack(): the camera glides back to the truck and the
//     child drives again (PullCarProcess::CameraOut). It acts once; a machine that misses the wreck hands
//     back all the same, after a warning, so the child is never left with a parked truck.
// Machine moves are tweens of the parts' local poses on game time (MoveTo, TurnTo): they stand still
// while the back-key dialog pauses the game.
#include <optional>

#include "driving/scene_prepare_manage.h"
#include "platform/core/math.h"
#include "platform/core/object.h"
#include "platform/core/sequence.h"
#include "platform/ui/ui_tween.h"

namespace tt {

class PullCarProcess;
class ScrapCar;

class ReliefCarWork : public Component {
 public:
    using ReliefCarStyle = ScenePrepareManage::ReliefCarStyle;
    using ScrapCarStyle = ScenePrepareManage::ScrapCarStyle;

    // --- scene data
    // Where this truck's own frame puts it against the stop zone: the tables give the stop zone's x from
    // the wreck for the truck's origin, and the truck meets the zone with its front and slides a little
    // when it brakes. The zone is set this much further along (negative: back towards the wreck's left).
    float stopShift = 0;

    // --- found at start / when the work starts
    Ref<ScenePrepareManage> _scenePrepareManage;
    Ref<PullCarProcess> _pullCarProcess;
    Ref<ScrapCar> _scrapCar;

    // Subclasses that override it call ReliefCarWork::OnStart() first.
    void OnStart() override;

    // The truck this machine belongs to.
    virtual ReliefCarStyle style() const = 0;
    // Starts StartWork() on this component; false (and nothing started) the second time.
    bool BeginWork();
    bool workStarted() const { return m_workStarted; }
    bool placed() const { return m_placed; }

 protected:
    // The machine's start-work sequence.
    virtual Sequence StartWork() = 0;
    // The placement step; true once done (placed, or refused with a warning).
    virtual bool Place() = 0;
    // The name of the repeated placement call.
    virtual const char* PlacementCall() const { return "PullCar"; }

    // The wreck's kind, or nothing (with a warning) when it is outside the table of 8.
    std::optional<ScrapCarStyle> WreckStyle() const;
    // Where the wreck's body lies (its root never moves), or nothing while there is no wreck.
    std::optional<Vec2> WreckPosition() const;
    // Stop zone to (wreck x + stopDx, wreck y), camera goal to the wreck + cameraOffset; each keeps its depth.
    void PlaceBeside(float stopDx, Vec2 cameraOffset);
    // Takes the ScrapCar of the wreck into _scrapCar (null without one).
    ScrapCar* TakeScrapCar();
    // The wreck is loaded (or given up on): the truck goes back to the child.
    void HandBack();
    // A warning that names this machine's object.
    void Warn(const std::string& what) const;

 private:
    bool m_placed = false;
    bool m_workStarted = false;
};

// A position tween of the part's local position to (x, y) with local depth 0, linear, on game time.
TweenPosition* MoveTo(const Ref<GameObject>& part, float seconds, Vec2 local);
// A rotation tween of the part's local turn to `degrees`, the short way round (a boom at 0 goes to -13
// by 13°, not by 347°), linear, on game time. The other two angles stay as they are.
TweenRotation* TurnTo(const Ref<GameObject>& part, float seconds, float degrees);
// The shortest signed turn from one angle to another, in (-180, 180].
float ShortTurn(float from, float to);

}  // namespace tt
