#pragma once
// Every sound the game's code names. Scene data names its own sounds in typed fields that the loader
// checks; these are checked against data/audio/ by a test (tests/core/clips_test.cpp), so a renamed or
// missing recipe fails the tests instead of leaving the game silent.
#include <string>

#include "platform/core/random.h"

namespace tt::clips {

// One name a line, in order: lists grown by several hands merge cleanly.
#define TT_CODE_CLIPS(X) \
    X(a01) \
    X(a02) \
    X(ballon_break) \
    X(balloon_fly) \
    X(big_bubble_pop) \
    X(brambly_aha) \
    X(brambly_end) \
    X(brambly_idea) \
    X(brambly_new_brand) \
    X(brambly_water) \
    X(bridge_change) \
    X(bridge_hit) \
    X(button_confirm) \
    X(button_press) \
    X(car_falldown_hit) \
    X(click_touch_cartoon) \
    X(coin_magic) \
    X(digger_brakes) \
    X(digger_hit) \
    X(end_cheers) \
    X(engine_loop_car) \
    X(engine_loop_high) \
    X(engine_start) \
    X(engine_start_car) \
    X(engine_stop) \
    X(er_2) \
    X(eye_blink) \
    X(factory_conveyor2) \
    X(gas_release) \
    X(gears_rotate) \
    X(heheng_2) \
    X(hit_1) \
    X(hit_2) \
    X(index_play_horn) \
    X(item_click_1) \
    X(item_click_2) \
    X(item_click_3) \
    X(item_click_4) \
    X(item_collect_1) \
    X(item_jump) \
    X(logo_car_in) \
    X(logo_changetire_1) \
    X(loop2_tamsel) \
    X(loop6_tamsel) \
    X(machine_cartoon_bridge) \
    X(machine_come) \
    X(machine_loop) \
    X(machine_move) \
    X(machine_move_end) \
    X(machine_move_loop) \
    X(machine_over) \
    X(machine_rollers_loop) \
    X(machine_start) \
    X(machine_suck) \
    X(machine_up) \
    X(machine_wheels_up) \
    X(magnet_move) \
    X(metal_close) \
    X(move_up) \
    X(paiting_comein) \
    X(paiting_loop) \
    X(pottery_breaking) \
    X(release_air) \
    X(rock_hit) \
    X(rotate_down) \
    X(rotate_up) \
    X(sluices_close) \
    X(small_win_1) \
    X(snoring_kids_loop) \
    X(spring_boing) \
    X(spring_hit) \
    X(submarine_sonar) \
    X(tone_ding) \
    X(touch_blinking) \
    X(touch_press) \
    X(touch_robot_arm) \
    X(truck_off) \
    X(ufo_come) \
    X(ufo_loop) \
    X(ufo_out) \
    X(water_grow_loop) \
    X(welding_short) \
    X(wing_flaps)

// Sounds whose names are not identifiers: (constant, "name").
#define TT_CODE_CLIPS_NAMED(X) \
    X(big_lights, "big-lights") \
    X(cartoon_lobster_hiss, "cartoon-lobster-hiss") \
    X(close_1, "close-1") \
    X(pottery_hit, "pottery-hit") \
    X(robot_arm_move_2, "robot-arm-move-2") \
    X(robot_hand_move_1, "robot-hand-move-1") \
    X(wood_crate_open, "wood-crate-open")

#define TT_CLIP_CONSTANT(name) inline constexpr char name[] = #name;
TT_CODE_CLIPS(TT_CLIP_CONSTANT)
#undef TT_CLIP_CONSTANT
#define TT_NAMED_CLIP_CONSTANT(constant, name) inline constexpr char constant[] = name;
TT_CODE_CLIPS_NAMED(TT_NAMED_CLIP_CONSTANT)
#undef TT_NAMED_CLIP_CONSTANT

// Families picked at random: "engin_rev_1" and "engin_rev_2" and so on, numbered from `first` (1).
struct ClipFamily {
    const char* prefix;
    int count;
    int first = 1;
    std::string Pick() const { return prefix + std::to_string(Random::Range(first, first + count)); }
};
inline constexpr ClipFamily engin_rev{"engin_rev_", 2};
inline constexpr ClipFamily m_aha{"m_aha_", 4};
inline constexpr ClipFamily aou{"aou_", 3};
inline constexpr ClipFamily engine_start_{"engine_start_", 2};
inline constexpr ClipFamily award_0{"award-0", 5};
inline constexpr ClipFamily oil_water_bubble_{"oil_water_bubble_", 3};
inline constexpr ClipFamily open_mouth{"open_mouth_", 3};
inline constexpr ClipFamily male_oh{"male_oh_", 6};
inline constexpr ClipFamily chime_shine{"chime_shine_", 3};
inline constexpr ClipFamily item_click{"item_click_", 2, 3};  // the tapped item's two clicks, 3 and 4
inline constexpr ClipFamily monster{"monster_", 4};
inline constexpr ClipFamily sucker_{"sucker_", 2};

#define TT_CLIP_NAME(name) name,
#define TT_NAMED_CLIP_NAME(constant, name) constant,
inline constexpr const char* kAll[] = {TT_CODE_CLIPS(TT_CLIP_NAME) TT_CODE_CLIPS_NAMED(TT_NAMED_CLIP_NAME)};
#undef TT_NAMED_CLIP_NAME
#undef TT_CLIP_NAME
inline constexpr ClipFamily kFamilies[] = {engin_rev, m_aha, aou, engine_start_, award_0, oil_water_bubble_,
                                           open_mouth, male_oh, chime_shine, item_click, monster, sucker_};

}  // namespace tt::clips
