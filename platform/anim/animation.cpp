/*
 * Turns JSON into animator controllers and plays them on game objects. ControllerReader resolves
 * parameter and state names to indices and collects the faults it meets in one list; a controller
 * with faults is not handed out, so the playing side can use the indices directly. Animator binds
 * lazily: parameter access, Play and Advance go through Bind, which rebuilds values and layer runs
 * when the controller has changed. Advance takes the layers in order, each with at most one
 * transition, then time, pose and events. Events can call back into the Animator, so a serial
 * number and the bound pointer show when a pass is out of date.
 */
#include "platform/anim/animation.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <nlohmann/json.hpp>

#include "platform/core/log.h"
#include "platform/anim/skeleton.h"
#include "platform/core/time.h"
#include "platform/data/registry.h"

namespace tt {

using nlohmann::json;
using namespace animation_detail;

// ================================================================================== the controller file

namespace {

// The reader compares an iterator from one call of this function with end() from another. That
// works only because both calls return the same static map; returning a copy would break the
// lookup.
const std::map<std::string, AnimatorParameterType>& TypeNames() {
    static const std::map<std::string, AnimatorParameterType> names{{"Bool", AnimatorParameterType::Bool},
                                                                     {"Int", AnimatorParameterType::Int},
                                                                     {"Float", AnimatorParameterType::Float},
                                                                     {"Trigger", AnimatorParameterType::Trigger}};
    return names;
}

// One shared map for the same reason as TypeNames: find() and end() are taken in separate calls.
const std::map<std::string, AnimatorConditionMode>& ModeNames() {
    static const std::map<std::string, AnimatorConditionMode> names{
        {"If", AnimatorConditionMode::If},           {"IfNot", AnimatorConditionMode::IfNot},
        {"Greater", AnimatorConditionMode::Greater}, {"Less", AnimatorConditionMode::Less},
        {"Equals", AnimatorConditionMode::Equals},   {"NotEqual", AnimatorConditionMode::NotEqual}};
    return names;
}

// Keeps tests and parameter types matched, so that ConditionsHold needs no type check of its own.
// Equals and NotEqual are refused for Float, so its exact == on floats is only met by Int
// parameters and their whole-number thresholds.
bool ModeFits(AnimatorConditionMode mode, AnimatorParameterType type) {
    switch (type) {
        case AnimatorParameterType::Bool:
        case AnimatorParameterType::Trigger:
            return mode == AnimatorConditionMode::If || mode == AnimatorConditionMode::IfNot;
        case AnimatorParameterType::Int:
            return mode != AnimatorConditionMode::If && mode != AnimatorConditionMode::IfNot;
        case AnimatorParameterType::Float:
            return mode == AnimatorConditionMode::Greater || mode == AnimatorConditionMode::Less;
    }
    return false;
}

// The test is made on the value as a float, the type it will be stored in, so a number that turns
// infinite in that conversion is refused as well.
bool FiniteNumber(const json& j) { return j.is_number() && std::isfinite(j.get<float>()); }

// Reads the controller; every fault goes into `faults`.
class ControllerReader {
 public:
    ControllerReader(std::string fileName, std::vector<std::string>& faults)
        : m_file(std::move(fileName)), m_faults(faults) {}

    // The order matters: conditions look parameters up by index and states look clips up by name,
    // so parameters and the clip table must be in place before a layer is read. Most faults do not
    // stop the reading, so one run can report many of them.
    void Read(const json& in, AnimatorController& out) {
        if (!in.is_object()) return Fail(m_file, "expected an object");
        CheckKeys(in, {"parameters", "clips", "layers", "states", "anyState", "default"}, m_file, m_faults);
        ReadParameters(in, out);
        if (in.contains("clips")) {
            // Points into the caller's JSON, which therefore has to outlive the reading. A clip in
            // the table is parsed when a state first names it.
            if (!in["clips"].is_object()) Fail(m_file, "clips maps names to clips");
            else m_clips = &in["clips"];
        }
        if (in.contains("layers")) {
            if (in.contains("states") || in.contains("anyState") || in.contains("default"))
                Fail(m_file, "has both layers and top-level states");
            if (!in["layers"].is_array() || in["layers"].empty()) return Fail(m_file, "layers is a list of layers");
            for (size_t i = 0; i < in["layers"].size(); ++i) {
                const json& l = in["layers"][i];
                // The index serves until the layer's name is known; ReadLayer then gets a position
                // that quotes the name.
                std::string at = m_file + ", layer " + std::to_string(i);
                CheckKeys(l, {"name", "states", "anyState", "default"}, at, m_faults);
                AnimatorLayer layer;
                layer.name = l.is_object() && l.contains("name") && l["name"].is_string() ? l["name"].get<std::string>()
                                                                                          : "Layer " + std::to_string(i);
                ReadLayer(l, layer, m_file + ", layer " + Quote(layer.name), out);
                out.layers.push_back(std::move(layer));
            }
        } else {
            // Without a list of layers the top-level object is itself the only layer. Its name is
            // Base, so Play finds a state Idle as "Idle" and as "Base.Idle".
            AnimatorLayer layer;
            layer.name = "Base";
            ReadLayer(in, layer, m_file, out);
            out.layers.push_back(std::move(layer));
        }
    }

 private:
    void Fail(const std::string& where, const std::string& what) { m_faults.push_back(where + ": " + what); }

    void ReadParameters(const json& in, AnimatorController& out) {
        if (!in.contains("parameters")) return;
        const json& ps = in["parameters"];
        if (!ps.is_array()) return Fail(m_file, "parameters is a list");
        for (size_t i = 0; i < ps.size(); ++i) {
            const json& p = ps[i];
            std::string at = m_file + ", parameter " + std::to_string(i);
            CheckKeys(p, {"name", "type", "default"}, at, m_faults);
            if (!p.is_object() || !p.contains("name") || !p["name"].is_string() || p["name"].get<std::string>().empty()) {
                Fail(at, "needs a name");
                // A parameter that is skipped here or for its type gets no index, so conditions
                // that name it are reported as well.
                continue;
            }
            AnimatorParameter param;
            param.name = p["name"].get<std::string>();
            at = m_file + ", parameter " + Quote(param.name);
            auto type = p.contains("type") && p["type"].is_string() ? TypeNames().find(p["type"].get<std::string>())
                                                                    : TypeNames().end();
            if (type == TypeNames().end()) {
                Fail(at, "type is Bool, Int, Float or Trigger");
                continue;
            }
            param.type = type->second;
            if (p.contains("default")) {
                const json& d = p["default"];
                // Values of all four types are kept as float: true becomes 1, false becomes 0, and
                // a whole number is converted.
                bool flag = param.type == AnimatorParameterType::Bool || param.type == AnimatorParameterType::Trigger;
                if (flag && d.is_boolean()) param.defaultValue = d.get<bool>() ? 1.0f : 0.0f;
                else if (param.type == AnimatorParameterType::Int && d.is_number_integer())
                    param.defaultValue = static_cast<float>(d.get<int>());
                else if (param.type == AnimatorParameterType::Float && FiniteNumber(d)) param.defaultValue = d.get<float>();
                else Fail(at, "default " + d.dump() + " is not a " + type->first);
            }
            // Has to run before the push, or the parameter would find itself. The duplicate is
            // still added, which does no harm because the fault makes FromJson drop the
            // controller.
            if (out.ParameterIndex(param.name) >= 0) Fail(at, "is declared twice");
            out.parameters.push_back(std::move(param));
        }
    }

    // Accepts a clip in three forms: an object written in place, a name from the file's clip
    // table, or a resource path. The table is asked first, so a name in it hides a resource with
    // the same path.
    std::shared_ptr<AnimationClip> ReadClip(const json& c, const std::string& at) {
        if (c.is_object()) return AnimationClip::FromJson(c, at + ", clip", m_faults);
        if (!c.is_string()) {
            Fail(at, "clip is a clip's name, a resource path or a clip");
            return nullptr;
        }
        std::string name = c.get<std::string>();
        if (m_clips && m_clips->contains(name)) {
            // States that name the same table entry share one clip object; the reference lets the
            // first use fill the map's slot for the later ones.
            auto& made = m_made[name];
            if (!made) made = AnimationClip::FromJson((*m_clips)[name], m_file + ", clip " + Quote(name), m_faults);
            return made;
        }
        std::string error;
        auto clip = std::dynamic_pointer_cast<AnimationClip>(Resources::TryLoad(name, typeid(AnimationClip), error));
        if (!clip) Fail(at, "clip " + Quote(name) + ": " + error);
        return clip;
    }

    void ReadLayer(const json& l, AnimatorLayer& layer, const std::string& where, const AnimatorController& ctl) {
        if (!l.is_object() || !l.contains("states") || !l["states"].is_array() || l["states"].empty())
            return Fail(where, "needs a list of states");
        const json& states = l["states"];
        for (size_t i = 0; i < states.size(); ++i) {  // names first: transitions point forward too
            const json& s = states[i];
            AnimatorState state;
            if (!s.is_object() || !s.contains("name") || !s["name"].is_string() || s["name"].get<std::string>().empty()) {
                Fail(where + ", state " + std::to_string(i), "needs a name");
                // The placeholder keeps layer.states in step with the JSON list. The second pass
                // pairs the two by index, and leaving a nameless state out would shift those after
                // it.
                state.name = "#" + std::to_string(i);
            } else {
                state.name = s["name"].get<std::string>();
                if (layer.StateIndex(state.name) >= 0) Fail(where + ", state " + Quote(state.name), "is declared twice");
            }
            layer.states.push_back(std::move(state));
        }
        // With all names known, transitions can be resolved to indices. No state may be added
        // during this pass: state and state.transitions are references into layer.states, and
        // growing that vector would invalidate them.
        for (size_t i = 0; i < states.size(); ++i) {
            const json& s = states[i];
            AnimatorState& state = layer.states[i];
            std::string at = where + ", state " + Quote(state.name);
            if (!s.is_object()) continue;
            CheckKeys(s, {"name", "clip", "speed", "transitions"}, at, m_faults);
            if (s.contains("clip") && !s["clip"].is_null()) state.clip = ReadClip(s["clip"], at);
            if (s.contains("speed")) {
                if (FiniteNumber(s["speed"])) state.speed = s["speed"].get<float>();
                else Fail(at, "speed is a number");
            }
            if (s.contains("transitions")) ReadTransitions(s["transitions"], layer, at, ctl, false, state.transitions);
        }
        if (l.contains("anyState")) ReadTransitions(l["anyState"], layer, where + ", any state", ctl, true, layer.anyState);
        if (l.contains("default")) {
            // A default that is not a string gets -1 like an unknown name, so one message covers
            // both.
            int d = l["default"].is_string() ? layer.StateIndex(l["default"].get<std::string>()) : -1;
            if (d < 0) Fail(where, "default " + l["default"].dump() + " is not one of its states");
            else layer.defaultState = d;
        }
    }

    // Reads the transitions of one state, or those of the whole layer when anyState is set.
    // Targets become indices into layer.states, so the layer must already hold all its states. An
    // entry without a valid target is reported and skipped.
    void ReadTransitions(const json& list, const AnimatorLayer& layer, const std::string& where,
                         const AnimatorController& ctl, bool anyState, std::vector<AnimatorTransition>& out) {
        if (!list.is_array()) return Fail(where, "transitions is a list");
        for (size_t i = 0; i < list.size(); ++i) {
            const json& t = list[i];
            std::string at = where + ", transition " + std::to_string(i);
            if (!t.is_object()) {
                Fail(at, "expected an object");
                continue;
            }
            CheckKeys(t, {"to", "conditions", "exitTime", "duration", "offset", "canTransitionToSelf"}, at, m_faults);
            AnimatorTransition tr;
            tr.to = t.contains("to") && t["to"].is_string() ? layer.StateIndex(t["to"].get<std::string>()) : -1;
            if (tr.to < 0) {
                Fail(at, "to " + (t.contains("to") ? t["to"].dump() : std::string("(missing)")) +
                             " is not a state of this layer");
                continue;
            }
            at += " to " + Quote(layer.states[tr.to].name);
            // Returns whether the key is present, not whether its value was good. With "exitTime":
            // -1 the range fault is reported and hasExitTime still becomes true, so the check for
            // conditions or an exit time adds no second, misleading fault.
            auto number = [&](const char* key, float& field, float min) {
                if (!t.contains(key)) return false;
                if (FiniteNumber(t[key]) && t[key].get<float>() >= min) field = t[key].get<float>();
                else Fail(at, std::string(key) + " is a number, at least " + std::to_string(min));
                return true;
            };
            tr.hasExitTime = number("exitTime", tr.exitTime, 0);
            number("duration", tr.duration, 0);
            number("offset", tr.offset, 0);
            if (t.contains("canTransitionToSelf")) {
                if (t["canTransitionToSelf"].is_boolean()) tr.canTransitionToSelf = t["canTransitionToSelf"].get<bool>();
                else Fail(at, "canTransitionToSelf is true or false");
            }
            if (t.contains("conditions")) ReadConditions(t["conditions"], at, ctl, tr.conditions);
            // it would be taken on every frame
            if (tr.conditions.empty() && (anyState || !tr.hasExitTime))
                Fail(at, anyState ? "an any-state transition needs conditions" : "needs conditions or an exit time");
            out.push_back(std::move(tr));
        }
    }

    // Adds a condition only once its parameter, mode and threshold fit together. The parameter is
    // stored as an index into ctl.parameters, which is also its index in Animator's m_values,
    // because Bind fills that list in the same order.
    void ReadConditions(const json& list, const std::string& where, const AnimatorController& ctl,
                        std::vector<AnimatorCondition>& out) {
        if (!list.is_array()) return Fail(where, "conditions is a list");
        for (size_t i = 0; i < list.size(); ++i) {
            const json& c = list[i];
            std::string at = where + ", condition " + std::to_string(i);
            CheckKeys(c, {"parameter", "mode", "threshold"}, at, m_faults);
            if (!c.is_object()) {
                Fail(at, "expected an object");
                continue;
            }
            AnimatorCondition cond;
            cond.parameter = c.contains("parameter") && c["parameter"].is_string()
                                 ? ctl.ParameterIndex(c["parameter"].get<std::string>())
                                 : -1;
            if (cond.parameter < 0) {
                Fail(at, "no parameter called " + (c.contains("parameter") ? c["parameter"].dump() : "(missing)"));
                continue;
            }
            // The index was checked just above, and the parameter list is complete by now, so this
            // reference stays valid for the rest of the step.
            const AnimatorParameter& p = ctl.parameters[cond.parameter];
            auto mode = c.contains("mode") && c["mode"].is_string() ? ModeNames().find(c["mode"].get<std::string>())
                                                                    : ModeNames().end();
            if (mode == ModeNames().end()) {
                Fail(at, "mode is If, IfNot, Greater, Less, Equals or NotEqual");
                continue;
            }
            cond.mode = mode->second;
            if (!ModeFits(cond.mode, p.type)) {
                Fail(at, "mode " + mode->first + " does not test the parameter " + Quote(p.name));
                continue;
            }
            bool numeric = cond.mode != AnimatorConditionMode::If && cond.mode != AnimatorConditionMode::IfNot;
            // The comparing modes need a threshold. For an Int parameter 3 passes while 2.5 is
            // refused, and so is 3.0, because JSON stores it as a floating-point number.
            if (numeric) {
                if (!c.contains("threshold") || !FiniteNumber(c["threshold"]) ||
                    (p.type == AnimatorParameterType::Int && !c["threshold"].is_number_integer())) {
                    Fail(at, std::string("threshold is ") + (p.type == AnimatorParameterType::Int ? "a whole number" : "a number"));
                    continue;
                }
                cond.threshold = c["threshold"].get<float>();
            } else if (c.contains("threshold")) {
                Fail(at, "If and IfNot take no threshold");
            }
            out.push_back(cond);
        }
    }

    std::string m_file;
    std::vector<std::string>& m_faults;
    const json* m_clips = nullptr;
    std::map<std::string, std::shared_ptr<AnimationClip>> m_made;
};

// Gives the name that fault messages show: the path "Anim/Idle" becomes
// "data/resources/Anim/Idle.json". The loaders receive the bytes ready-made and open nothing here.
std::string ResourceFileName(const std::string& path) { return "data/resources/" + path + ".json"; }

// Clips and controllers load from .json files under their resource path.
const bool kLoadersRegistered = [] {
    // Registration is a side effect of initialising the constant, so it happens during static
    // initialisation without anyone calling it. The bool exists only to carry the initialiser.
    Resources::RegisterLoader(typeid(AnimationClip), {".json"},
                              [](const std::string& path, const std::string& bytes, std::string& error) {
                                  std::vector<std::string> faults;
                                  std::string file = ResourceFileName(path);
                                  json j = ParseFile(bytes, file, faults);
                                  // Text that did not parse is not passed on, so the summary holds
                                  // the parse faults alone and no further ones caused by them.
                                  auto clip = faults.empty() ? AnimationClip::FromJson(j, file, faults) : nullptr;
                                  if (!clip) error = Summary(faults);
                                  return std::static_pointer_cast<Asset>(clip);
                              });
    Resources::RegisterLoader(typeid(AnimatorController), {".json"},
                              [](const std::string& path, const std::string& bytes, std::string& error) {
                                  std::vector<std::string> faults;
                                  std::string file = ResourceFileName(path);
                                  json j = ParseFile(bytes, file, faults);
                                  auto ctl = faults.empty() ? AnimatorController::FromJson(j, file, faults) : nullptr;
                                  if (!ctl) error = Summary(faults);
                                  return std::static_pointer_cast<Asset>(ctl);
                              });
    return true;
}();

}  // namespace

// Returns the first state of that name, or -1. The search is linear and runs at loading time as
// well as for each Play and HasState.
int AnimatorLayer::StateIndex(const std::string& stateName) const {
    for (size_t i = 0; i < states.size(); ++i)
        if (states[i].name == stateName) return static_cast<int>(i);
    return -1;
}

int AnimatorController::ParameterIndex(const std::string& name) const {
    for (size_t i = 0; i < parameters.size(); ++i)
        if (parameters[i].name == name) return static_cast<int>(i);
    return -1;
}

std::shared_ptr<AnimatorController> AnimatorController::FromJson(const json& in, const std::string& fileName,
                                                                 std::vector<std::string>& faults) {
    // The caller's list may already hold faults from elsewhere, so only growth during this reading
    // counts against the controller.
    size_t before = faults.size();
    auto ctl = std::make_shared<AnimatorController>();
    ControllerReader(fileName, faults).Read(in, *ctl);
    if (faults.size() != before || ctl->layers.empty()) {
        // A null result thus comes with at least one new fault, which the loader needs for its
        // error text.
        if (faults.size() == before) faults.push_back(fileName + ": no layers");
        return nullptr;
    }
    return ctl;
}

// Picks the reader from the path first and the content second: anything under Skeletons/ is a
// skeleton, an object with layers or states is a controller, and the rest is read as a clip. The
// objects built are thrown away and only the faults are returned. Checking a controller also loads
// the clips it names by resource path.
std::vector<std::string> ValidateAnimationFile(const std::string& resourcePath, const std::string& text,
                                               const std::string& fileName) {
    std::vector<std::string> faults;
    json j = ParseFile(text, fileName, faults);
    if (!faults.empty()) return faults;
    if (resourcePath.rfind("Skeletons/", 0) == 0) SkeletonData::FromJson(j, fileName, faults);
    else if (j.contains("layers") || j.contains("states")) AnimatorController::FromJson(j, fileName, faults);
    else AnimationClip::FromJson(j, fileName, faults);
    return faults;
}

// ============================================================================================ Animator

TT_REGISTER_COMPONENT(Animator) {
    t.Field("controller", &Animator::controller);
    t.Field("speed", &Animator::speed);
    t.Field("updateMode", &Animator::updateMode);
}

// The animator's speed is applied here and not in Advance, so whoever calls Advance directly
// passes seconds that are already scaled. The state's own speed comes on top: 0.02 s at speed 2 in
// a state of speed 0.5 moves the clip by 0.02 s.
void Animator::OnUpdate() {
    float dt = updateMode == UpdateMode::UnscaledTime ? Time::unscaledDeltaTime() : Time::deltaTime();
    Advance(dt * speed);
}

// Remembers the whole text, so the same mistake repeated each frame is logged once, while another
// name or operation still gets its own warning.
void Animator::WarnOnce(const std::string& what) const {
    if (std::find(m_warned.begin(), m_warned.end(), what) != m_warned.end()) return;
    m_warned.push_back(what);
    LogWarning("Animator on '" + gameObject().Path() + "': " + what);
}

// Brings the running data in line with the controller field and returns false when there is none.
// Assigning another controller needs no further call: the next use notices the new pointer and
// starts over with default values and default states. Assigning the same one again changes
// nothing.
bool Animator::Bind() const {
    if (controller.get() == m_bound) return m_bound != nullptr;
    m_bound = controller.get();
    // Holding on to the bound controller keeps m_bound valid after the field changes. It also
    // keeps the address from being reused, so comparing pointers is enough to detect a new
    // controller.
    m_keep = controller;
    m_values.clear();
    m_layers.clear();
    if (!m_bound) return false;
    // A trigger starts unset even if the file gives it a default.
    for (auto& p : m_bound->parameters) m_values.push_back(p.type == AnimatorParameterType::Trigger ? 0 : p.defaultValue);
    for (auto& l : m_bound->layers) {
        LayerRun run;
        run.state = l.defaultState;
        m_layers.push_back(run);
    }
    return true;
}

// The common gate of the setters and getters: binds first, then finds the parameter and insists on
// the exact type, so SetBool on a Trigger is refused. On -1 a setter does nothing and a getter
// returns false or 0, with a single warning in the log.
int Animator::Parameter(const std::string& name, AnimatorParameterType type, const char* op) const {
    if (!Bind()) {
        WarnOnce(std::string(op) + "(\"" + name + "\") without a controller");
        return -1;
    }
    int i = m_bound->ParameterIndex(name);
    if (i < 0) {
        WarnOnce("no parameter " + Quote(name));
        return -1;
    }
    if (m_bound->parameters[i].type != type) {
        WarnOnce(std::string(op) + " on the parameter " + Quote(name) + " of another type");
        return -1;
    }
    return i;
}

void Animator::SetBool(const std::string& name, bool value) {
    if (int i = Parameter(name, AnimatorParameterType::Bool, "SetBool"); i >= 0) m_values[i] = value ? 1.0f : 0.0f;
}
void Animator::SetInteger(const std::string& name, int value) {
    if (int i = Parameter(name, AnimatorParameterType::Int, "SetInteger"); i >= 0) m_values[i] = static_cast<float>(value);
}
void Animator::SetFloat(const std::string& name, float value) {
    // Checked before the lookup, because a NaN or infinity stored here would spoil the later
    // comparisons with thresholds.
    if (!std::isfinite(value)) {
        WarnOnce("SetFloat(\"" + name + "\") with a value that is not a number: ignored");
        return;
    }
    if (int i = Parameter(name, AnimatorParameterType::Float, "SetFloat"); i >= 0) m_values[i] = value;
}
void Animator::SetTrigger(const std::string& name) {
    // Stays set until a transition that tests it is taken, ResetTrigger is called or another
    // controller is bound.
    if (int i = Parameter(name, AnimatorParameterType::Trigger, "SetTrigger"); i >= 0) m_values[i] = 1;
}
void Animator::ResetTrigger(const std::string& name) {
    if (int i = Parameter(name, AnimatorParameterType::Trigger, "ResetTrigger"); i >= 0) m_values[i] = 0;
}
bool Animator::GetBool(const std::string& name) const {
    int i = Parameter(name, AnimatorParameterType::Bool, "GetBool");
    return i >= 0 && m_values[i] != 0;
}
int Animator::GetInteger(const std::string& name) const {
    int i = Parameter(name, AnimatorParameterType::Int, "GetInteger");
    return i >= 0 ? static_cast<int>(m_values[i]) : 0;
}
float Animator::GetFloat(const std::string& name) const {
    int i = Parameter(name, AnimatorParameterType::Float, "GetFloat");
    return i >= 0 ? m_values[i] : 0;
}

int Animator::layerCount() const { return Bind() ? static_cast<int>(m_layers.size()) : 0; }

bool Animator::HasState(int layer, const std::string& stateName) const {
    return Bind() && layer >= 0 && layer < layerCount() && m_bound->layers[layer].StateIndex(stateName) >= 0;
}

// Starts a state at once, without looking at transitions or at what is playing, so playing the
// current state again restarts it. A negative layer searches all layers in order and the first
// match wins. The pose follows with the next Advance, whose transitions are tested before it is
// sampled.
bool Animator::Play(const std::string& stateName, int layer, float normalizedTime) {
    if (!Bind()) {
        WarnOnce("Play(\"" + stateName + "\") without a controller");
        return false;
    }
    if (!std::isfinite(normalizedTime)) normalizedTime = 0;
    auto find = [&](int l, const std::string& name) { return m_bound->layers[l].StateIndex(name); };
    for (int l = 0; l < layerCount(); ++l) {
        if (layer >= 0 && l != layer) continue;
        // The plain name goes first, so a state whose own name contains a dot is found too.
        // Otherwise "Base.Idle" in the layer Base loses the five characters of "Base." and is
        // looked up as Idle.
        int s = find(l, stateName);
        // "Layer.State"
        if (s < 0 && stateName.rfind(m_bound->layers[l].name + ".", 0) == 0)
            s = find(l, stateName.substr(m_bound->layers[l].name.size() + 1));
        if (s >= 0) {
            Enter(l, s, normalizedTime);
            return true;
        }
    }
    WarnOnce("no state " + Quote(stateName) + (layer >= 0 ? " in layer " + std::to_string(layer) : std::string()));
    return false;
}

// An invalid layer or a missing controller gives a default-constructed result. The normalized time
// is not wrapped: a looping 2 s clip at 5 s reports 2.5, meaning two full rounds and a half.
// ExitTimeReached relies on this to tell the rounds apart.
AnimatorStateInfo Animator::GetCurrentStateInfo(int layer) const {
    AnimatorStateInfo info;
    if (!Bind() || layer < 0 || layer >= layerCount()) return info;
    const LayerRun& run = m_layers[layer];
    const AnimatorState& state = m_bound->layers[layer].states[run.state];
    info.name = state.name;
    info.speed = state.speed;
    if (state.clip) {
        info.length = state.clip->length;
        info.loop = state.clip->loop;
    }
    // a pose (no length) is over as soon as it has been shown
    info.normalizedTime = info.length > 0 ? run.time / info.length : (run.fresh ? 0.0f : 1.0f);
    return info;
}

// The only place that changes a layer's state after binding. The start is a fraction of the clip's
// length, so 0.5 in a 2 s clip begins at 1 s.
void Animator::Enter(int layer, int state, float normalizedTime) {
    LayerRun& run = m_layers[layer];
    const AnimatorState& s = m_bound->layers[layer].states[state];
    run.state = state;
    run.time = s.clip ? normalizedTime * s.clip->length : 0;
    // Tells the next AdvanceLayer to include an event lying exactly on the start time, and
    // ExitTimeReached that run.before still belongs to the previous state.
    run.fresh = true;
    // Raised even when the same state is entered again, which a comparison of state indices would
    // miss.
    ++m_serial;
}

// All conditions must hold. An empty list holds as well, which is how a transition with nothing
// but an exit time gets taken.
bool Animator::ConditionsHold(const AnimatorTransition& t) const {
    for (auto& c : t.conditions) {
        float v = m_values[c.parameter];
        bool ok = false;
        switch (c.mode) {
            case AnimatorConditionMode::If: ok = v != 0; break;
            case AnimatorConditionMode::IfNot: ok = v == 0; break;
            case AnimatorConditionMode::Greater: ok = v > c.threshold; break;
            case AnimatorConditionMode::Less: ok = v < c.threshold; break;
            case AnimatorConditionMode::Equals: ok = v == c.threshold; break;
            case AnimatorConditionMode::NotEqual: ok = v != c.threshold; break;
        }
        if (!ok) return false;
    }
    return true;
}

bool Animator::ExitTimeReached(int layer, const AnimatorTransition& t) const {
    const LayerRun& run = m_layers[layer];
    const AnimationClip* clip = m_bound->layers[layer].states[run.state].clip.get();
    float now = GetCurrentStateInfo(layer).normalizedTime;
    // Without looping the exit point is passed once and stays passed, so the transition can still
    // be taken later when its conditions come true. The small tolerance absorbs rounding in the
    // summed time.
    if (!clip || !clip->loop || clip->length <= 0) return now >= t.exitTime - Time::kEpsilon;
    // the exit points exitTime, exitTime + 1, ...: is the last one at or below where the state stands
    // past where it stood before the last advance?
    if (run.fresh) return false;
    // Ordering the two times makes the test work for a clip running backwards too.
    float before = run.before / clip->length;
    float lo = std::min(before, now), hi = std::max(before, now);
    if (hi + Time::kEpsilon < t.exitTime) return false;
    // For exitTime 0.75 and a step from 1.7 to 1.8, floor(1.05) is 1 and the point is 1.75; it
    // lies above 1.7, so it was passed in this step. In the next step, from 1.8 to 1.9, the point
    // is still 1.75 and no longer counts.
    float point = t.exitTime + std::floor(hi + Time::kEpsilon - t.exitTime);
    return point > lo;
}

// Any-state transitions come before those of the current state, and within each list the first
// that fits wins, so the order in the file is the priority. At most one is taken per call.
void Animator::TryTransitions(int layer) {
    const AnimatorLayer& l = m_bound->layers[layer];
    LayerRun& run = m_layers[layer];
    const AnimatorTransition* taken = nullptr;
    for (auto& t : l.anyState)
        if ((t.canTransitionToSelf || t.to != run.state) && ConditionsHold(t)) {
            taken = &t;
            break;
        }
    if (!taken) {
        for (auto& t : l.states[run.state].transitions) {
            // The exit time and the conditions must be met in the same pass. In a looping clip a
            // condition that comes true between two exit points therefore waits for the next one.
            if (t.hasExitTime && !ExitTimeReached(layer, t)) continue;
            if (ConditionsHold(t)) {
                taken = &t;
                break;
            }
        }
    }
    if (!taken) return;
    // a trigger starts one transition
    for (auto& c : taken->conditions)
        if (m_bound->parameters[c.parameter].type == AnimatorParameterType::Trigger) m_values[c.parameter] = 0;
    // Parameter values are shared by the layers, so a trigger used up here is already unset when
    // the following layers are tried in the same pass.
    Enter(layer, taken->to, taken->offset);
}

// Moves one layer on, shows its pose and then sends the events passed on the way. run.time keeps
// growing in a looping clip; LocalTime converts it for sampling, while the event search gets the
// unwrapped start and end.
void Animator::AdvanceLayer(int layer, float seconds) {
    LayerRun& run = m_layers[layer];
    // A copy of the pointer, so the clip outlives its own events even if one of them replaces the
    // controller.
    std::shared_ptr<AnimationClip> clip = m_bound->layers[layer].states[run.state].clip;
    float from = run.time;
    run.before = from;
    run.time += seconds * m_bound->layers[layer].states[run.state].speed;
    bool includeFrom = run.fresh;
    // Cleared before the early return, because a state without a clip must also count as shown:
    // its normalized time then goes from 0 to 1.
    run.fresh = false;
    if (!clip) return;
    if (!m_binding) m_binding = std::make_unique<AnimationBinding>(gameObject());
    // The pose comes before the events, so a handler sees the object as it stands at the new time
    // and nothing sampled here overwrites what the handler does.
    clip->Sample(*m_binding, clip->LocalTime(run.time));
    // an event may play another state, switch this animator off or destroy the object: the rest of
    // this pass belongs to a state that no longer plays
    Ref<Animator> self(this);
    unsigned serial = m_serial;
    const AnimatorController* bound = m_bound;
    clip->ForEachEventPassed(from, run.time, includeFrom, [&](const AnimationEvent& e) {
        if (!AnimationEvents::Send(gameObject(), e.function, e.argument))
            WarnOnce("no component has the event operation " + Quote(e.function));
        // The Ref is tested first, since the other members may not be read once the component is
        // gone. Both controller tests are needed: the field changes on assignment, m_bound only at
        // the next Bind.
        return self && m_serial == serial && m_bound == bound && controller.get() == bound;
    });
}

// Also works with 0 seconds: transitions are still tried and the current pose is sampled, which
// applies a preceding Play without moving time.
void Animator::Advance(float seconds) {
    if (!Bind()) return;
    if (!std::isfinite(seconds)) return;
    std::shared_ptr<AnimatorController> keep = m_keep;  // events may swap the controller
    Ref<Animator> self(this);
    for (size_t l = 0; l < m_layers.size(); ++l) {
        // Transitions come first, so a newly entered state is sampled in the same pass and the
        // state just left is not shown again.
        TryTransitions(static_cast<int>(l));
        AdvanceLayer(static_cast<int>(l), seconds);
        // After a rebind m_layers has been rebuilt for another controller, and the loop index
        // means nothing there. Holding keep ensures that a new controller cannot sit at the old
        // address and pass for the same one.
        if (!self || m_bound != keep.get()) return;
    }
}

}  // namespace tt
