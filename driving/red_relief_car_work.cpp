/*
 * Plays a grab arm's work as one timed sequence and fits it to the wreck's kind. The base class's
 * repeating call reaches Place first, which moves the stop zone and copies one row of reach angles
 * into the members; the sequence reads them later, when the arm comes down. Grip then fixes the
 * wreck to the wrist and LevelTurn finds the turn that keeps it level. The tweens are not awaited:
 * the order rests on the Wait calls alone, so a tween's duration and the waits after it must be
 * changed together.
 */
#include "driving/red_relief_car_work.h"

#include "core/app.h"
#include "core/clips.h"
#include "core/mgr_audio.h"
#include "driving/scrap_car.h"
#include "platform/data/registry.h"

namespace tt {

// Indexed by the kind's number, so the rows must stay in enum order; WreckStyle lets only 0 to 7
// through. The offsets are negative: with the wreck at x 50 and no stopShift, the first row puts
// the zone at 45.3.
const RedReliefCarWork::Placement RedReliefCarWork::kPlacements[8] = {
    {-4.7f, BarHeight::High, 6},     // ScrapJeep
    {-4.5f, BarHeight::Low, 16},     // ScrapLuxuryA
    {-4.4f, BarHeight::Low, 14},     // ScrapLuxuryB
    {-4.0f, BarHeight::High, -11},   // ScrapPickup
    {-4.5f, BarHeight::Middle, 11},  // ScrapSedan
    {-4.5f, BarHeight::Low, 11},     // ScrapSportsA
    {-4.5f, BarHeight::Low, 14},     // ScrapSportsB
    {-4.5f, BarHeight::Low, 16},     // ScrapSportsC
};

const RedReliefCarWork::Reach RedReliefCarWork::kReaches[3] = {
    {0.0f, 32.5f, 110},  // Low
    {3.2f, 30.6f, 105},  // Middle
    {4.2f, 29.6f, 100},  // High
};

namespace {

// The towing pose the arm folds back to, after the grip.
constexpr float kFoldBig = 11, kFoldSmall = 27, kFoldFirst = 80, kFoldSecond = 90;

float LocalTurn(const Ref<GameObject>& part) { return part ? part->transform().localEulerAngles().z : 0; }

}  // namespace

// A missing part only brings a warning: TurnTo and MoveTo skip empty parts, so the sequence still
// runs through to HandBack.
void RedReliefCarWork::OnStart() {
    ReliefCarWork::OnStart();
    if (!bigStrutBar || !smallStrutBar || !bigStretchBar || !firstJointBar || !secondJointBar)
        Warn("the arm lacks a part; it cannot lift a wreck");
}

bool RedReliefCarWork::Place() {
    // a kind outside the table keeps the current bar height; the reach follows the height either way
    if (std::optional<ScrapCarStyle> kind = WreckStyle()) {
        const Placement& p = kPlacements[static_cast<int>(*kind)];
        PlaceBeside(p.stopOffset, {-4, 1.5f});
        _barHeight = p.barHeight;
        scrapCarRote = p.scrapCarRote;
    }
    // For example, row 4 above sets Middle, which picks row 1 here: 3.2, 30.6 and 105.
    const Reach& r = kReaches[static_cast<int>(_barHeight)];
    bigStrutBarRote = r.bigStrutBarRote;
    smallStrutbarRote = r.smallStrutbarRote;
    secondJointBarRote = r.secondJointBarRote;
    return true;
}

void RedReliefCarWork::TurnHands(float seconds, float degrees) {
    TurnTo(leftHand, seconds, degrees);
    TurnTo(rightHand, seconds, degrees);  // mirrored by its own turn about the vertical axis
}

Sequence RedReliefCarWork::RedReliefCarStartWork() {
    TakeScrapCar();
    co_await Wait(0.5f);
    MgrAudio* audio = App::MgrAudio();
    auto rod = [this](float seconds, float y) {
        if (smallStretchBar) MoveTo(smallStretchBar, seconds, {smallStretchBar->transform().localPosition().x, y});
    };
    // out over the wreck
    TurnTo(bigStrutBar, 1.0f, 15);
    TurnTo(smallStrutBar, 1.0f, 25.5f);
    rod(1.0f, 2.2f);
    audio->Play(clips::machine_move_loop, false, 1, 1);
    // Shorter than the strut tweens on purpose of overlap: the struts run for 1.0 s, the second
    // joint joins at 0.3 s, the first joint and hands at 0.6 s, and all are at rest after 1.4 s.
    co_await Wait(0.3f);
    audio->Play(clips::machine_move_loop, false, 1, 1);
    TurnTo(secondJointBar, 0.3f, 85);
    co_await Wait(0.3f);
    TurnTo(firstJointBar, 0.5f, 80);
    TurnHands(0.8f, 200);
    co_await Wait(0.8f);
    // The tube's height is read now and lowered by 0.08; the fold reads it again and adds 0.08,
    // which restores it. The x goals are absolute.
    float tubeY = bigStretchBar ? bigStretchBar->transform().localPosition().y : 0;
    if (bigStretchBar) MoveTo(bigStretchBar, 1.3f, {9.2f, tubeY - 0.08f});
    audio->Play(clips::machine_move_loop, false, 1, 1);
    co_await Wait(0.2f);
    TurnTo(firstJointBar, 0.8f, 100);
    co_await Wait(0.8f);
    // the hands open wide, the arm comes down to the wreck's height
    TurnTo(secondJointBar, 0.3f, 105);
    TurnHands(1.0f, 170);
    audio->Play(clips::machine_move_loop, false, 1, 1.3f);
    co_await Wait(0.8f);
    TurnTo(bigStrutBar, 1.0f, bigStrutBarRote);
    TurnTo(smallStrutBar, 1.0f, smallStrutbarRote);
    rod(1.0f, 1.3f);
    audio->Play(clips::machine_move_loop, false, 1, 1);
    co_await Wait(0.3f);
    TurnTo(firstJointBar, 0.9f, 76);
    co_await Wait(0.9f);
    TurnTo(secondJointBar, 0.3f, static_cast<float>(secondJointBarRote));
    audio->Play(clips::machine_move_end, false, 1, 1);
    co_await Wait(0.3f);
    // the hands close round it
    TurnHands(0.8f, 190);
    co_await Wait(0.8f);
    Grip();
    co_await Wait(0.3f);
    // lift, and fold back with the wreck
    audio->Play(clips::machine_move_loop, false, 1, 1);
    // m_loaded is set only after Grip has checked the wreck and its body, so neither is null here.
    // The angle is the one that will be level when the fold ends, not during the lift.
    if (m_loaded) TurnTo(_scrapCar->sCarBody, 0.3f, LevelTurn());
    TurnTo(bigStrutBar, 1.5f, 14);
    TurnTo(smallStrutBar, 1.5f, 25.7f);
    rod(1.5f, 1.9f);
    TurnTo(firstJointBar, 1.5f, kFoldFirst);
    TurnTo(secondJointBar, 1.5f, kFoldSecond);
    co_await Wait(1.8f);
    audio->Play(clips::machine_move_loop, false, 1, 1);
    tubeY = bigStretchBar ? bigStretchBar->transform().localPosition().y : 0;
    if (bigStretchBar) MoveTo(bigStretchBar, 1.2f, {7.15f, tubeY + 0.08f});
    co_await Wait(1.2f);
    audio->Play(clips::machine_move_end, false, 1, 1);
    // LevelTurn has already counted on these two end angles; stopping the struts elsewhere would
    // leave the wreck tilted by the difference.
    TurnTo(bigStrutBar, 0.5f, kFoldBig);
    TurnTo(smallStrutBar, 0.5f, kFoldSmall);
    rod(0.5f, 1.6f);
    co_await Wait(1.0f);
    HandBack();
}

// In the hands: all of the wreck still and kinematic under the wrist.
void RedReliefCarWork::Grip() {
    // A second try, in case there was no wreck to take when the sequence began.
    if (!_scrapCar) TakeScrapCar();
    if (!_scrapCar || !_scrapCar->sCarBody || !secondJointBar) {
        Warn("no wreck in the hands; the truck goes back to the child without it");
        return;
    }
    _scrapCar->Hold(secondJointBar.get(), secondJointBar.get());
    m_loaded = true;
}

// The wrist's turn against the truck once folded, from its turn now and the turns still to come.
float RedReliefCarWork::LevelTurn() const {
    float wrist = secondJointBar ? secondJointBar->transform().eulerAngles().z - transform().eulerAngles().z : 0;
    // Each joint's remaining turn is added to the wrist's present one. After a Low reach these are
    // 11, -5.5, 4 and -20, together -10.5, so a wrist now at 200 ends at 189.5 and the wreck gets
    // -189.5.
    wrist += ShortTurn(LocalTurn(bigStrutBar), kFoldBig) + ShortTurn(LocalTurn(smallStrutBar), kFoldSmall) +
             ShortTurn(LocalTurn(firstJointBar), kFoldFirst) + ShortTurn(LocalTurn(secondJointBar), kFoldSecond);
    return -wrist;
}

TT_REGISTER_COMPONENT(RedReliefCarWork) {
    t.Field("bigStrutBar", &RedReliefCarWork::bigStrutBar);
    t.Field("smallStrutBar", &RedReliefCarWork::smallStrutBar);
    t.Field("bigStretchBar", &RedReliefCarWork::bigStretchBar);
    t.Field("smallStretchBar", &RedReliefCarWork::smallStretchBar);
    t.Field("firstJointBar", &RedReliefCarWork::firstJointBar);
    t.Field("secondJointBar", &RedReliefCarWork::secondJointBar);
    t.Field("leftHand", &RedReliefCarWork::leftHand);
    t.Field("rightHand", &RedReliefCarWork::rightHand);
    t.Field("stopShift", &ReliefCarWork::stopShift);
}

}  // namespace tt
