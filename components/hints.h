#pragma once
// The hints that show a child what to do without any words: a tapping finger, a swiping finger with a
// ghost trail, a hint button in the corner and a hand that takes one of three poses. Stations own a
// reference to their hint, show it when the child should act and dismiss it once the child has.
#include <cstdint>
#include <vector>

#include "platform/core/object.h"
#include "platform/render/render.h"
#include "platform/core/sequence.h"
#include "platform/data/serialize.h"

namespace tt {

// A finger that taps, with its touch point and two rings spreading from it.
class FingerTipClick : public Component {
    TT_COMPONENT(FingerTipClick)
 public:
    Ref<GameObject> finger, fingerPoint, circular1, circular2;
    std::vector<Ref<SpriteRenderer>> sprites;  // gathered when the hint is dismissed

    void OnStart() override;
    // Run by the caller on its own object: grow into view, then start the tapping.
    Sequence ClickTipShow();
    // Fade out and go for good.
    void ClickTipDisapperar();

 private:
    bool m_dismissed = false;
};

// A finger that swipes left or right, trailed by two fainter copies, until dismissed.
class FingerTipSlide : public Component {
    TT_COMPONENT(FingerTipSlide)
 public:
    enum class SlideDirection : int32_t { Left = 0, Right = 1 };
    SlideDirection _slideDirection = SlideDirection::Right;
    Ref<GameObject> finger1P, finger2P, finger3P;
    Ref<GameObject> finger1, finger2, finger3;
    Ref<SpriteRenderer> fingerPoint1, fingerPoint2, fingerPoint3;
    std::vector<Ref<SpriteRenderer>> sprites;

    void OnStart() override;
    Sequence SlideTipShow();
    void SlidTipDisapperar();
    void TipResetting();

 private:
    Sequence FingerSlide();
    bool m_dismissed = false;
};

// A button that fades in at the bottom-right corner and leaves after the first touch anywhere.
class GuideButton : public Component {
    TT_COMPONENT(GuideButton)
 public:
    bool isPress = false;

    void OnCreate() override;
    void OnStart() override;
    void OnOverlay() override;
    void GuideButtonShow();
    void ButtonDisapperar();
};

// A two-part hand: write a pose to _handKind and the hand turns to it in the next frame.
class HandAnimation : public Component {
    TT_COMPONENT(HandAnimation)
 public:
    enum class HandKind : int32_t { FullOpen = 0, HalfOpen = 1, Clench = 2, Null = 3 };
    HandKind _handKind = HandKind::Null;
    Ref<GameObject> leftHand, rightHand;

    void OnUpdate() override;
};

TT_ENUM(FingerTipSlide::SlideDirection, Left, Right)
TT_ENUM(HandAnimation::HandKind, FullOpen, HalfOpen, Clench, Null)

}  // namespace tt
