#pragma once
// The vehicle's sanity, checked after every frame of a scripted or automatic run: a truck that tips past
// 90°, sinks below the ground or gets a position or velocity that is not a finite number is a fault of
// the driving, whatever the script asks next. The vehicle is found as the game finds it (its bodies are
// tagged "Player"), the ground from the map's path terrain, or its colliders tagged "Terrain".
#include <string>

namespace tt {

// How far below the ground a body may dip (a wheel pressed into a slope) before it counts as fallen.
constexpr float kFallMargin = 1.5f;
// How far from upright a body may turn, either way, in degrees.
constexpr float kMostTilt = 90;

// Empty when every active vehicle body is sane; otherwise what is wrong, naming the body and the game
// time: "body 'HeadBody' of 'bluereliefcar' tipped 97.1° from upright at 12.34 s".
std::string CheckVehicleSanity();

}  // namespace tt
