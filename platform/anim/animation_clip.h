#pragma once
// Keyframed clips: curves on the transforms, sprites, colours and activity of an object and its
// children, and events that call a named operation of a component on the animated object.
//
// A clip is an asset ("Animations/dino_wave", a .json file) or written inline in a controller:
//
//   { "length": 1, "loop": true,
//     "curves": [
//       { "path": "Arm", "property": "rotation.z", "interpolation": "Smooth", "keys": [[0, 0], [0.5, 30], [1, 0]] },
//       { "path": "", "property": "sprite", "keys": [[0, "Textures/eyes_open"], [0.9, "Textures/eyes_shut"]] },
//       { "path": "Lamp", "property": "active", "keys": [[0, true], [0.5, false]] },
//       { "path": "Lamp", "property": "alpha", "keys": [{ "time": 0, "value": 1, "out": -2 }, [0.5, 0]] } ],
//     "events": [ { "time": 0.5, "function": "AE_PlayAudio", "argument": "pop" } ] }
//
// `path` names a child below the animated object ("Body/Arm"; "" is the object itself). Properties:
// position.x/y/z, rotation.x/y/z (local Euler degrees), scale.x/y/z, color.r/g/b/a (the SpriteRenderer's
// tint), alpha (the first SpriteRenderer or widget with an alpha), active, sprite. Sprite and active keys
// are always stepped; numbers are Linear (default), Constant (stepped) or Smooth (cubic; "in"/"out" give
// the slopes in units per second, otherwise they are made from the neighbouring keys, flat at the ends).
// `length` defaults to the last key or event time.
#include <functional>
#include <memory>
#include <string>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "platform/core/object.h"
#include "platform/data/resources.h"

namespace tt {

class Sprite;

enum class KeyInterpolation { Linear, Constant, Smooth };

struct Keyframe {
    float time = 0;
    float value = 0;
    float inSlope = 0, outSlope = 0;  // used by Smooth segments
    KeyInterpolation interpolation = KeyInterpolation::Linear;  // of the segment that starts here
};

// Keys sorted by time. Before the first key it holds the first value, after the last the last.
struct AnimationCurve {
    std::vector<Keyframe> keys;
    float Evaluate(float time) const;
    bool empty() const { return keys.empty(); }
};

enum class AnimatedProperty {
    PositionX, PositionY, PositionZ, RotationX, RotationY, RotationZ, ScaleX, ScaleY, ScaleZ,
    ColorR, ColorG, ColorB, ColorA, Alpha, Active, Sprite
};

struct SpriteKey {
    float time = 0;
    std::shared_ptr<tt::Sprite> sprite;  // null: no sprite
};

struct ClipCurve {
    std::string path;
    AnimatedProperty property = AnimatedProperty::PositionX;
    AnimationCurve curve;            // numbers and active (0 / 1)
    std::vector<SpriteKey> sprites;  // sprite curves
};

struct AnimationEvent {
    float time = 0;
    std::string function;
    std::string argument;
};

// Finds (and remembers) the objects below one root that clips animate, and writes values to them. A
// missing child or component is warned about once and skipped.
class AnimationBinding {
 public:
    explicit AnimationBinding(GameObject& root) : m_root(&root) {}
    GameObject* Find(const std::string& path);
    void Set(const std::string& path, AnimatedProperty property, float value);
    void SetSprite(const std::string& path, const std::shared_ptr<Sprite>& sprite);

 private:
    struct Target {
        Ref<GameObject> object;
        Vec3 euler{};        // the angles last written: a mirrored pose does not read back the same
        Quat written{};
        bool hasEuler = false;
    };
    Target* TargetOf(const std::string& path);
    void WarnOnce(const std::string& what);
    Ref<GameObject> m_root;
    std::unordered_map<std::string, Target> m_targets;
    std::vector<std::string> m_warned;
};

class AnimationClip : public Asset {
 public:
    float length = 0;
    bool loop = false;
    std::vector<ClipCurve> curves;
    std::vector<AnimationEvent> events;  // sorted by time

    // Builds a clip from JSON; null with the faults (each prefixed with `where`) on bad data.
    static std::shared_ptr<AnimationClip> FromJson(const nlohmann::json& in, const std::string& where,
                                                   std::vector<std::string>& faults);
    // Where a play time (seconds since the start, counted across loops; may be negative) falls in the
    // clip: wrapped for a looping clip, clamped to 0..length otherwise.
    float LocalTime(float playTime) const;
    // Writes every curve's value at `time` (seconds into the clip, clamped to 0..length).
    void Sample(AnimationBinding& binding, float time) const;
    // Calls `fire` for each event passed when the clip's play time goes from `from` to `to` (seconds,
    // counted across loops; either direction). An event fires once per pass: a time exactly at `from`
    // counts only when `includeFrom` (the first step after a start). Looping clips count every pass
    // crossed, at most kMaxPassesPerStep of them; `fire` returns false to stop.
    static constexpr int kMaxPassesPerStep = 16;
    void ForEachEventPassed(float from, float to, bool includeFrom,
                            const std::function<bool(const AnimationEvent&)>& fire) const;
};

// The operations that clip events may call, by name, per component type. The game registers its own:
//
//   static const bool kEvents = AnimationEvents::Register<AE_Audio>("AE_PlayAudio", &AE_Audio::AE_PlayAudio);
//
// A method takes a std::string (by value or const&) or nothing.
class AnimationEvents {
 public:
    using Call = std::function<bool(Component&, const std::string&)>;  // false: not this component's type

    template <class T, class M>
    static bool Register(const std::string& name, M method) {
        static_assert(std::is_base_of_v<Component, T>, "event operations belong to components");
        Add(name, [method](Component& c, const std::string& arg) {
            T* t = dynamic_cast<T*>(&c);
            if (!t) return false;
            if constexpr (std::is_invocable_v<M, T*, const std::string&>) (t->*method)(arg);
            else (t->*method)();
            return true;
        });
        return true;
    }
    // Calls `name` with `argument` on each live component of `object` that has it; false when none has.
    static bool Send(GameObject& object, const std::string& name, const std::string& argument);

 private:
    static void Add(const std::string& name, Call call);
};

// Reads a clip or controller file under "Animations/" (or a skeleton under "Skeletons/") for the data
// check: the faults found, named by `fileName`.
std::vector<std::string> ValidateAnimationFile(const std::string& resourcePath, const std::string& text,
                                               const std::string& fileName);

namespace animation_detail {
// Shared by clips and skeletons: keys as [t, v] or {"time", "value", "in", "out", "interpolation"}.
bool ReadCurve(const nlohmann::json& keys, KeyInterpolation defaultInterpolation, AnimationCurve& out,
               const std::string& where, std::vector<std::string>& faults);
bool ReadInterpolation(const nlohmann::json& in, KeyInterpolation& out, const std::string& where,
                       std::vector<std::string>& faults);
// Faults for keys of `in` not in `allowed`.
void CheckKeys(const nlohmann::json& in, std::initializer_list<const char*> allowed, const std::string& where,
               std::vector<std::string>& faults);
std::string Quote(const std::string& s);
// Parses a resource file's JSON (comments allowed); null JSON with a fault when it is not JSON.
nlohmann::json ParseFile(const std::string& text, const std::string& fileName, std::vector<std::string>& faults);
std::string Summary(const std::vector<std::string>& faults);
}  // namespace animation_detail

}  // namespace tt
