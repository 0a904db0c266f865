#pragma once
// The paint station. When the old parts are off, a frame with two rollers slides in beside the car and
// a tapping finger shows where to press. The first press sends the rollers along the car for 5 s, spray
// flying, and the new paint appears behind them; holding the press makes the spray denser and faster.
// Then the rollers leave, the car sparkles, a cheer plays and the wheel dock comes up.
#include <vector>

#include "platform/core/math.h"
#include "platform/core/object.h"
#include "platform/core/sequence.h"
#include "platform/data/serialize.h"

namespace tt {

class Animator;
class FingerTipClick;
class ParticleSystem;
class ReoairShopManage;
class SpriteRenderer;
class TweenPosition;

// The two roller colours of one wreck kind.
struct BrushColors {
    Color TopColor, BottomColor;
    bool operator==(const BrushColors&) const = default;
};

class PaintBrushControl : public Component {
    TT_COMPONENT(PaintBrushControl)
 public:
    Ref<GameObject> rollerPar;                // what the child presses
    Ref<GameObject> rollerAbove, rollerBelow;
    Ref<ParticleSystem> aboveParticle, belowParticle;
    Ref<GameObject> posPoint;                 // the paint front: its world x is where painting has reached
    std::vector<BrushColors> _brushColors;    // by ScrapCarName
    Ref<GameObject> oil;                      // shown once painting is done
    Ref<FingerTipClick> _fingerTipClick;

    void OnStart() override;
    void OnUpdate() override;
    void OnLateUpdate() override;

    // Started by the director once the old parts are off.
    Sequence PaintBrushWork();

    bool canPress() const { return m_canPress; }

 private:
    void OnRollerPress(bool down);
    void SetColours();
    Sequence PaintBrushWorkGoing();

    Ref<ReoairShopManage> _reoairShopManage;
    Ref<TweenPosition> _tweenPosition;
    Ref<SpriteRenderer> rollerAboveSprite, rollerBelowSprite;
    Ref<Animator> rollerAboveAnim;
    bool m_canPress = false;
    bool onP = false;
};

template <>
struct Codec<BrushColors> {
    static bool Read(const nlohmann::json& in, BrushColors& out, ReadContext& ctx);
    static void Write(const BrushColors& value, WriteContext& ctx, nlohmann::json& out);
    static std::string Text(const BrushColors& value);
};

}  // namespace tt
