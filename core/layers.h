#pragma once
// The game's object layers. Physics and the touch pick read an object's layer; everything the game does
// not name here stays on layer 0.
//
// | layer | name          | what lives there                                                      |
// |-------|---------------|-----------------------------------------------------------------------|
// | 0     | Default       | the ground, props, vehicles, zones                                    |
// | 5     | UI            | the UI root and every widget (the engine's kUILayer)                  |
// | 8     | CarriedWreck  | a wreck in a machine's hands, from the press on it until it is towed  |
//
// A wreck on CarriedWreck is the truck's load, no longer a thing to press: a touch on it is a driving
// touch like a touch on the road (the driving model ignores touches on a waiting wreck only).
namespace tt::layers {

inline constexpr int Default = 0;
inline constexpr int UI = 5;
inline constexpr int CarriedWreck = 8;

}  // namespace tt::layers
