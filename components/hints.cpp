/*
 * Plays wordless hints by starting tweens and timed waits. Both finger hints begin at zero scale,
 * grow when a caller runs their show sequence, and are dismissed once: a flag turns later calls
 * and waiting sequences into no-ops while the pictures fade and the object is destroyed. The swipe
 * repeats because its reset and its sequence start each other. The corner button and the hand
 * check a field in their frame callbacks and clear it once they have acted on it.
 */
#include "components/hints.h"

#include "core/app.h"
#include "core/mgr_tool.h"
#include "platform/render/camera.h"
#include "platform/ui/input.h"
#include "platform/ui/ui_tween.h"
#include "platform/data/registry.h"

namespace tt {
namespace {

// Every picture of a hint fades out together before the hint goes.
void FadeOutAll(GameObject& root, std::vector<Ref<SpriteRenderer>>& sprites) {
    // The 0.3 seconds below match the delay both callers give Destroy; a shorter delay there would
    // cut the fade off.
    sprites.clear();
    for (SpriteRenderer* r : root.GetComponentsInChildren<SpriteRenderer>(true)) {
        sprites.emplace_back(r);
        TweenAlpha::Begin(r->gameObject(), 0.3f, 0.0f);
    }
}

void ScaleTo(const Ref<GameObject>& o, float seconds, float s) {
    if (o) TweenScale::Begin(*o, seconds, Vec3{s, s, 1});
}

}  // namespace

// ------------------------------------------------------------------------------------ tapping finger

void FingerTipClick::OnStart() {
    // hidden until a station shows it
    if (!m_dismissed) transform().SetLocalScale({0, 0, 0});
}

Sequence FingerTipClick::ClickTipShow() {
    if (m_dismissed) co_return;
    // The caller runs this on its own object, so the sequence can outlast the hint. The Ref is
    // taken before the wait to tell afterwards whether the hint still exists.
    Ref<FingerTipClick> self(this);
    if (auto* grow = GetComponent<TweenScale>()) grow->PlayForward();
    co_await Wait(0.5f);
    // the hint may have been dismissed (and destroyed) while this waited
    if (!self || m_dismissed) co_return;
    for (const Ref<GameObject>* part : {&finger, &fingerPoint, &circular1, &circular2}) {
        if (!*part) continue;
        if (auto* s = (*part)->GetComponent<TweenScale>()) s->PlayForward();
        // The finger is told apart by the address of its field: it only scales, while the touch
        // point and both rings play their alpha tween as well.
        if (part != &finger)
            if (auto* a = (*part)->GetComponent<TweenAlpha>()) a->PlayForward();
    }
}

void FingerTipClick::ClickTipDisapperar() {
    if (m_dismissed) return;
    // Set before the fade, so that a second call does not start another and a ClickTipShow still
    // waiting ends when it wakes.
    m_dismissed = true;
    FadeOutAll(gameObject(), sprites);
    Destroy(&gameObject(), 0.3f);
}

// ------------------------------------------------------------------------------------ swiping finger

void FingerTipSlide::OnStart() {
    // Once dismissed, the scale is left alone, since zero would hide the pictures before their
    // fade is over.
    if (!m_dismissed) transform().SetLocalScale({0, 0, 0});
}

Sequence FingerTipSlide::SlideTipShow() {
    if (m_dismissed) co_return;
    Ref<FingerTipSlide> self(this);
    if (auto* grow = GetComponent<TweenScale>()) grow->PlayForward();
    co_await Wait(0.5f);
    // self has to be tested first: m_dismissed must not be read from a destroyed hint.
    if (!self || m_dismissed) co_return;
    TipResetting();
}

// Puts the parts back to the start of a cycle and begins the next one. If the holders did not
// return to 0, the next swipe would tween from 3 to 3 and nothing would move.
void FingerTipSlide::TipResetting() {
    if (m_dismissed) return;
    for (auto* holder : {&finger1P, &finger2P, &finger3P})
        if (*holder) (*holder)->transform().SetLocalPosition({0, 0, 0});
    for (auto* f : {&finger1, &finger2, &finger3})
        if (*f) {
            Vec3 s = (*f)->transform().localScale();
            (*f)->transform().SetLocalScale({1, 1, s.z});
        }
    for (auto* p : {&fingerPoint1, &fingerPoint2, &fingerPoint3})
        if (*p) {
            (*p)->transform().SetLocalScale({0, 0, 0});
            (*p)->color = Color{1, 1, 1, 0};
        }
    // SlidTipDisapperar stops the sequence by this name, so the two strings must stay the same.
    StartSequence("FingerSlide", FingerSlide());
}

// One cycle takes 2 seconds. The press begins at 0.2 and the touch points at 0.3; the swipes begin
// at 0.6, 0.8 and 1.0 and last 0.6 each. The third thus ends at 1.6, and the finished trail rests
// for 0.4 seconds before the reset.
Sequence FingerTipSlide::FingerSlide() {
    co_await Wait(0.2f);
    // the fingers press down
    for (auto* f : {&finger1, &finger2, &finger3}) ScaleTo(*f, 0.2f, 0.85f);
    co_await Wait(0.1f);
    // In the order of points below: the lead finger's point is solid, those of the copies are
    // fainter.
    const float alphas[] = {1.0f, 0.3f, 0.1f};
    Ref<SpriteRenderer>* points[] = {&fingerPoint1, &fingerPoint2, &fingerPoint3};
    for (int i = 0; i < 3; ++i) {
        if (!*points[i]) continue;
        TweenAlpha::Begin((*points[i])->gameObject(), 0.1f, alphas[i]);
        TweenScale::Begin((*points[i])->gameObject(), 0.2f, Vec3{1, 1, 1});
    }
    co_await Wait(0.3f);
    // the lead finger swipes; the two fainter copies follow a little later
    const float x = _slideDirection == SlideDirection::Right ? 3.0f : -3.0f;
    if (finger1P) TweenPosition::Begin(*finger1P, 0.6f, Vec3{x, 0, 0});
    co_await Wait(0.2f);
    if (finger2P) TweenPosition::Begin(*finger2P, 0.6f, Vec3{x, 0, 0});
    co_await Wait(0.2f);
    if (finger3P) TweenPosition::Begin(*finger3P, 0.6f, Vec3{x, 0, 0});
    co_await Wait(1.0f);
    TipResetting();  // the next cycle
}

void FingerTipSlide::SlidTipDisapperar() {
    if (m_dismissed) return;
    m_dismissed = true;
    // Stopped before the fade, because its next steps would start new alpha tweens on the touch
    // points and work against it.
    StopSequence("FingerSlide");
    FadeOutAll(gameObject(), sprites);
    Destroy(&gameObject(), 0.3f);
}

// --------------------------------------------------------------------------------------- hint button

void GuideButton::OnCreate() {
    // the bottom-right corner of the screen, on the plane the main camera sees at z = 0
    Camera* cam = Camera::main();
    if (!cam) return;
    // Pixel (width, 0) is the bottom-right corner. The third value is the distance from the camera
    // to the plane z = 0, for example 10 for a camera at z = -10.
    Vec3 corner = cam->ScreenToWorldPoint(Vec3{cam->pixelWidth(), 0, -cam->transform().position().z});
    transform().SetPosition(corner + Vec3{-2.2f, 2, 0});
}

void GuideButton::OnStart() { GuideButtonShow(); }

void GuideButton::GuideButtonShow() {
    // Fully visible after 1.3 seconds, 0.8 of waiting and 0.5 of fading, whereas the colliders and
    // isPress below are set at once.
    App::MgrTool()->YieldMethod(0.8f, *this, [this] { TweenAlpha::Begin(gameObject(), 0.5f, 1.0f); });
    // its collider takes touches from now on
    for (auto& c : gameObject().components()) {
        // Asks the registry by type name, so that the kinds derived from Collider2D are covered
        // without listing them.
        const TypeInfo* type = ComponentRegistry::Find(c->TypeName());
        if (type && type->IsA("Collider2D")) c->SetEnabled(true);
    }
    isPress = true;
}

void GuideButton::OnOverlay() {
    // the first touch anywhere sends the button away, even one before it has faded in
    if (!isPress || !Input::anyKeyDown()) return;
    // Cleared at once so that further touches do not schedule more departures. The wait of 1
    // second is longer than the 0.8 in GuideButtonShow, so even for a touch in the first frame the
    // fade-out is due after the fade-in.
    isPress = false;
    App::MgrTool()->YieldMethod(1.0f, *this, [this] { ButtonDisapperar(); });
}

void GuideButton::ButtonDisapperar() {
    TweenAlpha::Begin(gameObject(), 0.5f, 0.0f);
    // Waits out the 0.5 seconds of the fade, so the object is switched off about 1.5 seconds after
    // the touch.
    App::MgrTool()->YieldMethod(0.5f, *this, [this] { gameObject().SetActive(false); });
}

// -------------------------------------------------------------------------------------------- hand

void HandAnimation::OnUpdate() {
    struct Pose { float left, right; };
    static constexpr Pose kPoses[] = {{10, 50}, {30, 30}, {47, 13}};
    // Null stands for no request. Its value 3 would also index past the three poses, so it must
    // not get further.
    if (_handKind == HandKind::Null) return;
    // The rows follow the numbers of HandKind: HalfOpen is 1 and gives 30 for both parts. A new
    // kind needs a row at its own number.
    const Pose& p = kPoses[static_cast<int>(_handKind)];
    if (leftHand) TweenRotation::Begin(*leftHand, 0.5f, Vec3{0, 0, p.left});
    if (rightHand) TweenRotation::Begin(*rightHand, 0.5f, Vec3{0, 0, p.right});
    // Without this, every frame would begin both tweens again.
    _handKind = HandKind::Null;
}

// The registered fields are the parts a scene connects; sprites and m_dismissed are working state
// and stay out.
TT_REGISTER_COMPONENT(FingerTipClick) {
    t.Field("finger", &FingerTipClick::finger);
    t.Field("fingerPoint", &FingerTipClick::fingerPoint);
    t.Field("circular1", &FingerTipClick::circular1);
    t.Field("circular2", &FingerTipClick::circular2);
}
TT_REGISTER_COMPONENT(FingerTipSlide) {
    t.Field("_slideDirection", &FingerTipSlide::_slideDirection);
    t.Field("finger1P", &FingerTipSlide::finger1P);
    t.Field("finger2P", &FingerTipSlide::finger2P);
    t.Field("finger3P", &FingerTipSlide::finger3P);
    t.Field("finger1", &FingerTipSlide::finger1);
    t.Field("finger2", &FingerTipSlide::finger2);
    t.Field("finger3", &FingerTipSlide::finger3);
    t.Field("fingerPoint1", &FingerTipSlide::fingerPoint1);
    t.Field("fingerPoint2", &FingerTipSlide::fingerPoint2);
    t.Field("fingerPoint3", &FingerTipSlide::fingerPoint3);
}
TT_REGISTER_COMPONENT(GuideButton) { t.Field("isPress", &GuideButton::isPress); }
TT_REGISTER_COMPONENT(HandAnimation) {
    t.Field("_handKind", &HandAnimation::_handKind);
    t.Field("leftHand", &HandAnimation::leftHand);
    t.Field("rightHand", &HandAnimation::rightHand);
}

}  // namespace tt
