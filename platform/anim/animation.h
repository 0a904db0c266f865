#pragma once
// Animation state machines: an AnimatorController (an asset, "Animations/hero") holds named
// parameters and layers of states, each state plays a clip (animation_clip.h); an Animator component
// runs one controller on its object.
//
//   { "parameters": [ { "name": "isDrive", "type": "Bool" }, { "name": "Wait", "type": "Int", "default": 0 },
//                     { "name": "hop", "type": "Trigger" } ],
//     "clips": { "idle": { ...clip... } },              // inline clips, used by name
//     "layers": [ { "name": "Base", "default": "Idle",   // default: the first state
//       "states": [
//         { "name": "Idle", "clip": "idle", "transitions": [
//             { "to": "Drive", "conditions": [ { "parameter": "isDrive", "mode": "If" } ] } ] },
//         { "name": "Drive", "clip": "Animations/dino_drive", "speed": 1.5, "transitions": [
//             { "to": "Idle", "conditions": [ { "parameter": "isDrive", "mode": "IfNot" } ], "exitTime": 1 } ] } ],
//       "anyState": [ { "to": "Hop", "conditions": [ { "parameter": "hop", "mode": "If" } ] } ] } ] }
//
// One layer may be written without "layers": "states", "anyState" and "default" at the top.
// A state's "clip" is an inline clip's name, a resource path, or a clip object. Condition modes: If,
// IfNot (Bool, Trigger), Greater, Less (Int, Float), Equals, NotEqual (Int); "threshold" is the number.
//
// Each frame (update phase), per layer: the any-state transitions, then the current state's, are tried
// in order; the first whose conditions all hold (and whose exit time, in normalized time, is reached)
// is taken and the triggers it tested are used up. A clip that does not loop has reached an exit time
// from then on; a looping one only in the frame that passes it or, after it, the same point of a later
// pass (exitTime 1: at the end of each pass), so a loop is not cut in the middle. Then the state's time advances by deltaTime × speed ×
// the state's speed (negative runs backwards), the clip is sampled and the events passed are sent.
// Transitions are cuts: "duration" is read but the new state shows at once. An any-state transition
// does not restart the state it leads to while that state plays (it would restart it every frame while
// its condition holds) unless "canTransitionToSelf" is true. Layers are applied in order, a later layer
// overriding what it animates; a property no playing clip animates keeps its last value.
#include <memory>
#include <string>
#include <vector>

#include "platform/anim/animation_clip.h"
#include "platform/core/object.h"
#include "platform/data/serialize.h"

namespace tt {

enum class AnimatorParameterType { Bool, Int, Float, Trigger };
enum class AnimatorConditionMode { If, IfNot, Greater, Less, Equals, NotEqual };

struct AnimatorParameter {
    std::string name;
    AnimatorParameterType type = AnimatorParameterType::Bool;
    float defaultValue = 0;  // bools and triggers: 0 / 1
};

struct AnimatorCondition {
    int parameter = 0;
    AnimatorConditionMode mode = AnimatorConditionMode::If;
    float threshold = 0;
};

struct AnimatorTransition {
    int to = 0;
    std::vector<AnimatorCondition> conditions;
    bool hasExitTime = false;
    float exitTime = 1;  // normalized time of the source state
    float duration = 0;  // seconds; played as a cut
    float offset = 0;    // normalized start time in the target state
    bool canTransitionToSelf = false;
};

struct AnimatorState {
    std::string name;
    std::shared_ptr<AnimationClip> clip;  // may be null: an empty state
    float speed = 1;
    std::vector<AnimatorTransition> transitions;
};

struct AnimatorLayer {
    std::string name;
    int defaultState = 0;
    std::vector<AnimatorState> states;
    std::vector<AnimatorTransition> anyState;
    int StateIndex(const std::string& name) const;  // -1 when absent
};

class AnimatorController : public Asset {
 public:
    std::vector<AnimatorParameter> parameters;
    std::vector<AnimatorLayer> layers;  // at least one, each with at least one state

    // Null with the faults (each starting with `fileName`) on bad data.
    static std::shared_ptr<AnimatorController> FromJson(const nlohmann::json& in, const std::string& fileName,
                                                        std::vector<std::string>& faults);
    int ParameterIndex(const std::string& name) const;  // -1 when absent
};

struct AnimatorStateInfo {
    std::string name;
    float normalizedTime = 0;  // passes played: 2.5 is halfway through the third loop
    float length = 0;          // seconds of the clip
    float speed = 1;
    bool loop = false;
    bool IsName(const std::string& stateName) const { return name == stateName; }
};

class Animator : public Component {
    TT_COMPONENT(Animator)
 public:
    enum class UpdateMode { Normal, UnscaledTime };

    std::shared_ptr<AnimatorController> controller;
    float speed = 1;
    UpdateMode updateMode = UpdateMode::Normal;  // UnscaledTime keeps animating while the game is paused

    void OnUpdate() override;

    // --- parameters (an unknown name, or one of another type, is warned about once and ignored)
    void SetBool(const std::string& name, bool value);
    void SetInteger(const std::string& name, int value);
    void SetFloat(const std::string& name, float value);
    void SetTrigger(const std::string& name);
    void ResetTrigger(const std::string& name);
    bool GetBool(const std::string& name) const;
    int GetInteger(const std::string& name) const;
    float GetFloat(const std::string& name) const;

    // Jumps to a state ("Work Animation", or "Base.Work Animation") at `normalizedTime`; layer -1: the
    // first layer that has it. Shown from the next update; false (and a warning) for an unknown state.
    bool Play(const std::string& stateName, int layer = -1, float normalizedTime = 0);
    AnimatorStateInfo GetCurrentStateInfo(int layer = 0) const;
    bool HasState(int layer, const std::string& stateName) const;
    int layerCount() const;
    // Advances every layer by `seconds` of animation time (already scaled) at once.
    void Advance(float seconds);

 private:
    struct LayerRun {
        int state = 0;
        float time = 0;      // seconds since the state started, counted across loops
        float before = 0;    // `time` before the last advance
        bool fresh = true;   // events at the start time are still due
    };
    bool Bind() const;  // (re)builds the run state when the controller changed; false without one
    int Parameter(const std::string& name, AnimatorParameterType type, const char* op) const;
    bool ConditionsHold(const AnimatorTransition& t) const;
    bool ExitTimeReached(int layer, const AnimatorTransition& t) const;
    void Enter(int layer, int state, float normalizedTime);
    void TryTransitions(int layer);
    void AdvanceLayer(int layer, float seconds);
    void WarnOnce(const std::string& what) const;

    mutable const AnimatorController* m_bound = nullptr;
    mutable std::shared_ptr<AnimatorController> m_keep;
    mutable std::vector<float> m_values;
    mutable std::vector<LayerRun> m_layers;
    mutable std::vector<std::string> m_warned;
    std::unique_ptr<AnimationBinding> m_binding;
    unsigned m_serial = 0;  // bumped on every state change: an event that changes state ends the pass
};

TT_ENUM(Animator::UpdateMode, Normal, UnscaledTime)

}  // namespace tt
