#pragma once
// The towing sequence of a relief run. Near the wreck it takes the truck over (approach zone, driving on
// by itself at speed 3), stops it beside the wreck (stop zone, placed there by the truck's machine),
// glides the camera over to the wreck and shows the tapping hint. The first press on the wreck after
// that starts the truck's machine (relief_car_work.h); the machine calls HandBack once the wreck is
// loaded, and the camera glides back and the child drives on to the maintenance station.
//
// The camera glides on game time from wherever it stands (a depth zone may have pulled it back), at
// its current depth, so nothing jumps going in, coming out or when the truck later leaves a depth zone.
#include "driving/car.h"
#include "driving/follow_target.h"
#include "driving/scene_prepare_manage.h"
#include "components/hints.h"
#include "platform/core/object.h"
#include "platform/core/sequence.h"
#include "platform/data/serialize.h"
#include "platform/physics/physics2d.h"

namespace tt {

class ReliefCarWork;

class PullCarProcess : public Component {
    TT_COMPONENT(PullCarProcess)
 public:
    // --- scene data
    Ref<GameObject> prepareTrigger;        // approach zone before the wreck
    Ref<GameObject> pullCarTrigger;        // stop zone beside the wreck; the machine moves it
    Ref<GameObject> cameraTargetPosition;  // where the camera looks during the work; the machine moves it
    Ref<FingerTipClick> _fingerTipClick;   // the tapping hint shown on the wreck
    float cameraMoveTime = 1.5f;           // seconds of each camera glide

    // --- found at start
    Ref<ScenePrepareManage> _scenePrepare;
    Ref<GameObject> m_Camera;
    Ref<FollowTarget> _followTarget;
    Ref<Car> _reliefCar;
    Ref<GameObject> m_ScrapCar;

    void OnStart() override;

    // The camera moves in over the wreck and the wreck becomes pressable (started by the stop zone).
    Sequence CameraEnter();
    // The camera moves back to the truck, which goes back to the child.
    Sequence CameraOut();
    // The machine is done: starts CameraOut, once.
    void HandBack();

    // --- state, for the machines and tests
    bool onPress = false;                  // the wreck has been pressed (the work started)
    bool pressable() const { return m_pressable; }
    bool handedBack() const { return m_handedBack; }

 private:
    void CarShow();
    void OnApproach(Collider2D& other);
    void OnStop(Collider2D& other);
    void OnPressWreck();
    Sequence Blink(std::vector<Ref<SpriteRenderer>> pictures);
    Sequence Glide(Vec2 to, bool toTruck);
    Vec2 TruckView() const;  // where the follow would put the camera now

    bool m_shown = false;      // CarShow has found the truck and the wreck
    bool m_approached = false;
    bool m_stopped = false;
    bool m_pressable = false;  // the hint is up: a press now starts the work
    bool m_handedBack = false;
};

}  // namespace tt
