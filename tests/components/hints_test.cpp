// The hints, from their real templates: hidden until shown, shown once, gone for good once dismissed.
#include <gtest/gtest.h>

#include "components/hints.h"
#include "platform/render/camera.h"
#include "platform/ui/input.h"
#include "platform/ui/ui_tween.h"
#include "support/game_fixture.h"

namespace tt {
namespace {

// Instantiates each hint from its template, steps time with Frame and Run, and checks scale,
// position, tweens and lifetime at chosen moments. The show sequences are started on a Caller, an
// empty component on an object of its own, so the object running the sequence outlives the hint it
// shows. Dismissal therefore has to end work that another object is running, as well as remove the
// hint.
struct Caller : Component {
    TT_COMPONENT(Caller)
};

class HintsTest : public GameTest {
 protected:
    GameObject* Place(const std::string& name) {
        auto t = Resources::Load<Template>("Prefabs/Hints/" + name);
        EXPECT_TRUE(t) << name;
        return t ? Instantiate(*t) : nullptr;
    }
    Caller* caller() {
        // Made on first use and then shared, so successive shows in one test run on the same
        // object.
        if (!m_caller) m_caller = GameObject::Create("station")->AddComponent<Caller>();
        return m_caller;
    }
    Caller* m_caller = nullptr;
};

// A tween counts as playing while its component is enabled, and one enabled tween on the object is
// enough.
bool Playing(GameObject* o) {
    for (auto* t : o->GetComponents<UITweener>())
        if (t->enabled()) return true;
    return false;
}

TEST_F(HintsTest, TappingFingerHidesShowsAndLeaves) {
    GameObject* hint = Place("FingerTipClick");
    auto* tip = hint->GetComponent<FingerTipClick>();
    Frame();
    EXPECT_EQ(hint->transform().localScale().x, 0);  // hidden from the start
    caller()->StartSequence(tip->ClickTipShow());
    Run(0.4f);
    EXPECT_GT(hint->transform().localScale().x, 0.5f);  // grows into view
    EXPECT_FALSE(Playing(tip->circular1.get()));
    Run(0.2f);
    EXPECT_TRUE(Playing(tip->circular1.get()));  // after half a second the finger taps
    EXPECT_TRUE(Playing(tip->fingerPoint.get()));
    // The Ref turns false once the hint is destroyed, which the plain pointer cannot tell. The two
    // runs below place the removal between 0.25 and 0.35 s after dismissal.
    Ref<GameObject> ref(hint);
    tip->ClickTipDisapperar();
    EXPECT_FALSE(tip->sprites.empty());
    Run(0.25f);
    EXPECT_TRUE(ref);
    Run(0.1f);
    EXPECT_FALSE(ref);
}

TEST_F(HintsTest, TappingFingerDismissedWhileItsShowWaits) {
    GameObject* hint = Place("FingerTipClick");
    auto* tip = hint->GetComponent<FingerTipClick>();
    Ref<GameObject> ring(tip->circular1.get()), ref(hint);
    Frame();
    caller()->StartSequence(tip->ClickTipShow());
    // Dismisses at 0.2 s, while the show is still inside its half-second wait before the tapping.
    Run(0.2f);
    tip->ClickTipDisapperar();
    Run(0.2f);
    ASSERT_TRUE(ring);
    EXPECT_FALSE(ring->GetComponent<TweenScale>()->enabled());  // the rest of the show never ran
    Run(0.5f);
    EXPECT_FALSE(ref);
    // The caller is still alive here, so a show left waiting on it would be counted.
    EXPECT_EQ(Scheduler::RunningCount(), 0);
}

TEST_F(HintsTest, SwipingFingerGoesItsWayAndLoopsUntilDismissed) {
    struct Case { FingerTipSlide::SlideDirection dir; float x; };
    for (const Case& c : {Case{FingerTipSlide::SlideDirection::Right, 3}, Case{FingerTipSlide::SlideDirection::Left, -3}}) {
        GameObject* hint = Place("FingerTipSlide");
        auto* tip = hint->GetComponent<FingerTipSlide>();
        tip->_slideDirection = c.dir;
        Frame();
        caller()->StartSequence(tip->SlideTipShow());
        // show 0.5 s, then press 0.2 + 0.1 + 0.3, then the lead finger's 0.6 s swipe
        Run(0.5f + 0.6f + 0.65f);
        // The swipe ends at 0.5 + 0.6 + 0.6 = 1.7 s; the sample at 1.75 s finds the finger resting
        // at its end point, 3 units to the chosen side.
        EXPECT_NEAR(tip->finger1P->transform().localPosition().x, c.x, 1e-3);
        EXPECT_NEAR(tip->fingerPoint1->color.a, 1, 1e-3);
        EXPECT_NEAR(tip->fingerPoint2->color.a, 0.3f, 1e-3);
        Run(1.0f);  // the cycle starts again from the middle
        EXPECT_NEAR(tip->finger1P->transform().localPosition().x, 0, 1e-3);
        EXPECT_TRUE(tip->IsSequenceRunning("FingerSlide"));
        Ref<GameObject> ref(hint);
        tip->SlidTipDisapperar();
        // The loop stops at once on dismissal, although the hint itself stays a little longer to
        // disappear.
        EXPECT_FALSE(tip->IsSequenceRunning("FingerSlide"));
        Run(0.4f);
        EXPECT_FALSE(ref);
    }
}

TEST_F(HintsTest, HintButtonLeavesOneSecondAfterTheFirstTouch) {
    // The camera is made before the button because the button's position is read before any frame
    // has run.
    GameObject* cam = GameObject::Create("Main Camera");
    cam->SetTag("MainCamera");
    cam->transform().SetPosition({0, 0, -10});
    cam->AddComponent<Camera>()->orthographic = true;
    GameObject* button = Place("GuideButton");
    Vec3 p = button->transform().position();
    EXPECT_GT(p.x, 0);  // in the bottom-right corner
    EXPECT_LT(p.y, 0);
    Frame();
    auto* guide = button->GetComponent<GuideButton>();
    EXPECT_TRUE(guide->isPress);
    // a touch before it has faded in already counts
    Input::InjectPointer(0, PointerPhase::Began, {100, 100});
    Frame();
    Input::InjectPointer(0, PointerPhase::Ended, {100, 100});
    // No frame has run since the release was injected, so the start of the touch alone cleared the
    // flag.
    EXPECT_FALSE(guide->isPress);
    Run(1.2f);
    EXPECT_TRUE(button->activeSelf());
    Run(0.5f);
    // The button is switched off and not destroyed, so its pointer can still be read.
    EXPECT_FALSE(button->activeSelf());
}

TEST_F(HintsTest, HandTakesAPoseOnceAndForgetsTheCommand) {
    GameObject* hand = Place("HandAnimation");
    auto* h = hand->GetComponent<HandAnimation>();
    struct Case { HandAnimation::HandKind kind; float left, right; };
    const Case cases[] = {{HandAnimation::HandKind::Clench, 47, 13},
                          {HandAnimation::HandKind::FullOpen, 10, 50},
                          {HandAnimation::HandKind::HalfOpen, 30, 30}};
    for (const Case& c : cases) {
        h->_handKind = c.kind;
        Frame();
        // The command is cleared within one frame, while the hands get 0.6 s to reach their
        // angles. The same hand serves all three cases, so each pose starts from the one before.
        EXPECT_EQ(h->_handKind, HandAnimation::HandKind::Null);
        Run(0.6f);
        EXPECT_NEAR(h->leftHand->transform().localEulerAngles().z, c.left, 1e-2);
        EXPECT_NEAR(h->rightHand->transform().localEulerAngles().z, c.right, 1e-2);
    }
}

}  // namespace
}  // namespace tt
