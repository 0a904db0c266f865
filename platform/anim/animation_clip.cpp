/*
 * Turns clip JSON into curves, sprite keys and events, then works out what a clip shows and fires
 * at a given time and writes it into scene objects. Reading collects text faults instead of
 * stopping at the first one, and a clip comes out only when its reading added none. The readers
 * leave keys and events sorted by time and key lists non-empty, which the searches in Evaluate and
 * Sample rely on. Sample takes a time inside the clip, as LocalTime gives it, while
 * ForEachEventPassed takes unwrapped play time so it can tell one loop pass from the next. Values
 * reach objects through AnimationBinding, which caches the objects found by path; event names
 * reach components through a process-wide table that Add fills and Send reads.
 */
#include "platform/anim/animation_clip.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <optional>
#include <nlohmann/json.hpp>

#include "platform/core/log.h"
#include "platform/render/render.h"
#include "platform/render/texture.h"
#include "platform/ui/ui_tween.h"

namespace tt {

using nlohmann::json;

// ============================================================================================ helpers

namespace animation_detail {

std::string Quote(const std::string& s) { return "'" + s + "'"; }

// Shortens a fault list to one line: three faults give the first one followed by "(and 2 more)".
// An empty list still yields a word, so a message built around it is not left blank.
std::string Summary(const std::vector<std::string>& faults) {
    if (faults.empty()) return "faulty";
    return faults.size() == 1 ? faults.front()
                              : faults.front() + " (and " + std::to_string(faults.size() - 1) + " more)";
}

// Parses without exceptions and accepts comments in the text. On failure it adds one fault and
// returns a null value; any other result is an object, so callers may look up keys in it directly.
json ParseFile(const std::string& text, const std::string& fileName, std::vector<std::string>& faults) {
    json j = json::parse(text, nullptr, /*allow_exceptions=*/false, /*ignore_comments=*/true);
    if (j.is_discarded()) {
        faults.push_back(fileName + ": bad JSON");
        return json();
    }
    if (!j.is_object()) {
        faults.push_back(fileName + ": expected an object at the top");
        return json();
    }
    return j;
}

// Reports each unexpected key as a fault, so a misspelt optional key is not silently ignored. A
// value that is not an object passes without a word here: the caller has to test for that itself.
void CheckKeys(const json& in, std::initializer_list<const char*> allowed, const std::string& where,
               std::vector<std::string>& faults) {
    if (!in.is_object()) return;
    for (auto it = in.begin(); it != in.end(); ++it) {
        bool known = std::any_of(allowed.begin(), allowed.end(), [&](const char* a) { return it.key() == a; });
        if (!known) faults.push_back(where + ": unknown key " + Quote(it.key()));
    }
}

// Names are matched exactly, case included. On failure `out` keeps the value it had, so the
// caller's default stays in place while the fault is recorded.
bool ReadInterpolation(const json& in, KeyInterpolation& out, const std::string& where,
                       std::vector<std::string>& faults) {
    static const std::map<std::string, KeyInterpolation> names{
        {"Linear", KeyInterpolation::Linear}, {"Constant", KeyInterpolation::Constant},
        {"Smooth", KeyInterpolation::Smooth}};
    if (in.is_string())
        if (auto it = names.find(in.get<std::string>()); it != names.end()) {
            out = it->second;
            return true;
        }
    faults.push_back(where + ": interpolation is Linear, Constant or Smooth, not " + in.dump());
    return false;
}

namespace {
// Booleans become 1 or 0, so a key such as [0.5, true] can drive an on/off property. The finite
// test catches numbers that fit a double but not a float, such as 1e300; `out` may already be
// overwritten when this returns false.
bool ReadNumber(const json& in, float& out) {
    if (in.is_boolean()) {  // active keys
        out = in.get<bool>() ? 1.0f : 0.0f;
        return true;
    }
    if (!in.is_number()) return false;
    out = in.get<float>();
    return std::isfinite(out);
}
}  // namespace

// Reads keys written as [time, value] or as objects, sorts them and fills in missing slopes. `out`
// is replaced only on success and then holds at least one key; on failure it is left as it was.
bool ReadCurve(const json& keys, KeyInterpolation defaultInterpolation, AnimationCurve& out, const std::string& where,
               std::vector<std::string>& faults) {
    if (!keys.is_array() || keys.empty()) {
        faults.push_back(where + ": expected a list of keys");
        return false;
    }
    // Success is judged by whether the list grew, so faults from earlier curves do not fail this
    // one. The loop goes on after a bad key in order to report the others in the same run.
    size_t before = faults.size();
    // The optional slopes keep "not given" apart from a slope of 0, which is a real request for a
    // flat tangent. Automatic slopes need the sorted neighbours, so they can be worked out only
    // after all keys are in.
    struct Read {
        Keyframe key;
        std::optional<float> in, out;
    };
    std::vector<Read> read;
    for (size_t i = 0; i < keys.size(); ++i) {
        const json& k = keys[i];
        std::string at = where + ", key " + std::to_string(i);
        Read r;
        r.key.interpolation = defaultInterpolation;
        bool ok = false;
        if (k.is_array() && k.size() == 2) {
            ok = ReadNumber(k[0], r.key.time) && ReadNumber(k[1], r.key.value);
        } else if (k.is_object()) {
            // An unknown key adds a fault but leaves `ok` alone; the curve is still refused by the
            // count check after the loop.
            CheckKeys(k, {"time", "value", "in", "out", "interpolation"}, at, faults);
            ok = k.contains("time") && k.contains("value") && ReadNumber(k["time"], r.key.time) &&
                 ReadNumber(k["value"], r.key.value);
            float slope = 0;
            if (k.contains("in")) {
                if (ReadNumber(k["in"], slope)) r.in = slope;
                else ok = false;
            }
            if (k.contains("out")) {
                if (ReadNumber(k["out"], slope)) r.out = slope;
                else ok = false;
            }
            if (k.contains("interpolation") && !ReadInterpolation(k["interpolation"], r.key.interpolation, at, faults))
                ok = false;
        }
        if (!ok) {
            faults.push_back(at + ": expected [time, value] or {\"time\": t, \"value\": v} with finite numbers");
            continue;
        }
        if (r.key.time < 0) {
            faults.push_back(at + ": time " + std::to_string(r.key.time) + " is before the start");
            continue;
        }
        read.push_back(r);
    }
    if (faults.size() != before) return false;
    // Stable, so keys with the same time keep their order in the file. Evaluate turns such a pair
    // into a jump, and their order decides which value comes before it and which after.
    std::stable_sort(read.begin(), read.end(), [](const Read& a, const Read& b) { return a.key.time < b.key.time; });
    // slopes not given: from the neighbours (flat at the ends), so Smooth keys glide through
    for (size_t i = 0; i < read.size(); ++i) {
        float autoSlope = 0;
        if (i > 0 && i + 1 < read.size()) {
            float dt = read[i + 1].key.time - read[i - 1].key.time;
            // For keys (0, 0), (1, 4), (2, 10) the middle slope is (10 - 0) / (2 - 0) = 5 per
            // second. When both neighbours share one time, dt is 0 and the slope stays flat
            // instead of dividing by zero.
            if (dt > 0) autoSlope = (read[i + 1].key.value - read[i - 1].key.value) / dt;
        }
        read[i].key.inSlope = read[i].in.value_or(autoSlope);
        read[i].key.outSlope = read[i].out.value_or(autoSlope);
    }
    out.keys.clear();
    for (auto& r : read) out.keys.push_back(r.key);
    return true;
}

}  // namespace animation_detail

using namespace animation_detail;

// ====================================================================================== AnimationCurve

float AnimationCurve::Evaluate(float time) const {
    // Outside the keyed range the first or last value is held, with no extrapolation. These
    // returns also guarantee that the search below finds a key after `time` and one before it.
    if (keys.empty()) return 0;
    if (time <= keys.front().time) return keys.front().value;
    if (time >= keys.back().time) return keys.back().value;
    // Finds the first key strictly later than `time`, so `a` is the last key at or before it. With
    // two keys at the same inner time, the later one in the list applies from that time on. Keys
    // must be sorted for this search.
    auto next = std::upper_bound(keys.begin(), keys.end(), time,
                                 [](float t, const Keyframe& k) { return t < k.time; });
    const Keyframe& b = *next;
    const Keyframe& a = *(next - 1);
    float span = b.time - a.time;
    // The left key's interpolation governs the whole segment up to the next key. A Constant key
    // therefore holds its value until the next key's time is reached.
    if (span <= 0 || a.interpolation == KeyInterpolation::Constant) return a.value;
    float s = (time - a.time) / span;
    if (a.interpolation == KeyInterpolation::Linear) return a.value + (b.value - a.value) * s;
    // cubic Hermite with the slopes scaled to the segment
    float s2 = s * s, s3 = s2 * s;
    // Slopes are in value per second while s runs from 0 to 1, so each is multiplied by the span.
    // With flat slopes, from 0 to 10 at s = 0.25, the weight of b is 3/16 - 2/64 = 0.15625, which
    // gives about 1.56: a slow start, where Linear would give 2.5.
    return (2 * s3 - 3 * s2 + 1) * a.value + (s3 - 2 * s2 + s) * a.outSlope * span + (-2 * s3 + 3 * s2) * b.value +
           (s3 - s2) * b.inSlope * span;
}

// ==================================================================================== AnimationBinding

void AnimationBinding::WarnOnce(const std::string& what) {
    // Sampling repeats the same lookups again and again, so a missing child would otherwise fill
    // the log. The whole text is the key: another path or another missing component still gets its
    // own warning.
    if (std::find(m_warned.begin(), m_warned.end(), what) != m_warned.end()) return;
    m_warned.push_back(what);
    GameObject* root = m_root.get();
    LogWarning("animation on '" + (root ? root->Path() : std::string("?")) + "': " + what);
}

// Looks the object up once and keeps it for later calls; an empty path means the root itself. A
// failed lookup leaves an empty entry, which is tried again next time, so a child created later is
// still picked up. Null when the root is gone or the child is not found.
AnimationBinding::Target* AnimationBinding::TargetOf(const std::string& path) {
    GameObject* root = m_root.get();
    if (!root) return nullptr;
    Target& t = m_targets[path];
    if (!t.object) {
        GameObject* found = path.empty() ? root : root->FindChild(path);
        if (!found) {
            WarnOnce("no child " + Quote(path));
            return nullptr;
        }
        // Starts from a blank entry so that Euler angles remembered for an earlier object at this
        // path are not applied to the new one.
        t = Target{};
        t.object.Reset(found);
    }
    return &t;
}

GameObject* AnimationBinding::Find(const std::string& path) {
    Target* t = TargetOf(path);
    return t ? t->object.get() : nullptr;
}

// Writes one property and leaves the others alone: vector properties are read, changed on one axis
// and written back. Does nothing when the path leads to no object.
void AnimationBinding::Set(const std::string& path, AnimatedProperty property, float value) {
    Target* target = TargetOf(path);
    if (!target) return;
    GameObject& o = *target->object;
    Transform& tr = o.transform();
    auto setAxis = [](Vec3 v, int axis, float value) {
        (axis == 0 ? v.x : axis == 1 ? v.y : v.z) = value;
        return v;
    };
    switch (property) {
        case AnimatedProperty::PositionX:
        case AnimatedProperty::PositionY:
        case AnimatedProperty::PositionZ:
            // The axis comes from the enum's numeric value: positions are taken to start at 0,
            // rotations at 3 and scales at 6, each in x, y, z order. Reordering AnimatedProperty
            // without changing these offsets would move values to the wrong axis.
            tr.SetLocalPosition(setAxis(tr.localPosition(), static_cast<int>(property) - 0, value));
            return;
        case AnimatedProperty::ScaleX:
        case AnimatedProperty::ScaleY:
        case AnimatedProperty::ScaleZ:
            tr.SetLocalScale(setAxis(tr.localScale(), static_cast<int>(property) - 6, value));
            return;
        case AnimatedProperty::RotationX:
        case AnimatedProperty::RotationY:
        case AnimatedProperty::RotationZ: {
            // keep our own angles while nobody else turned the object: reading them back from the
            // rotation can give a flipped pose (x = 180) as another set of angles
            Quat now = tr.localRotation(), w = target->written;
            // The angles count as ours while the rotation still matches what was last written,
            // within a small tolerance. This lets separate x, y and z curves build on one another:
            // after x is set to 180, the y curve finds the match and keeps 180. If other code
            // turned the object, its current angles are read first.
            bool ours = target->hasEuler && std::fabs(now.x - w.x) + std::fabs(now.y - w.y) + std::fabs(now.z - w.z) +
                                                    std::fabs(now.w - w.w) < 1e-5f;
            if (!ours) target->euler = tr.localEulerAngles();
            target->euler = setAxis(target->euler, static_cast<int>(property) - 3, value);
            tr.SetLocalEulerAngles(target->euler);
            // Read back rather than computed, so the next comparison is with what the transform
            // really holds after the conversion from angles.
            target->written = tr.localRotation();
            target->hasEuler = true;
            return;
        }
        case AnimatedProperty::ColorR:
        case AnimatedProperty::ColorG:
        case AnimatedProperty::ColorB:
        case AnimatedProperty::ColorA: {
            auto* sr = o.GetComponent<SpriteRenderer>();
            if (!sr) {
                WarnOnce("no SpriteRenderer on " + Quote(o.Path()) + " for its colour");
                return;
            }
            // Relies on ColorR, ColorG, ColorB and ColorA following one another in the enum.
            int channel = static_cast<int>(property) - static_cast<int>(AnimatedProperty::ColorR);
            (channel == 0 ? sr->color.r : channel == 1 ? sr->color.g : channel == 2 ? sr->color.b : sr->color.a) = value;
            return;
        }
        case AnimatedProperty::Alpha: {
            // Only the first live component that implements AlphaControl receives the value;
            // further ones on the same object are left alone. The search goes by interface, so it
            // works for different component types.
            for (auto& c : o.components())
                if (c->alive())
                    if (auto* a = dynamic_cast<AlphaControl*>(c.get())) {
                        a->SetAlpha(value);
                        return;
                    }
            WarnOnce("nothing with an alpha on " + Quote(o.Path()));
            return;
        }
        case AnimatedProperty::Active:
            // 0.5 splits off from on. SetActive is called only when the state differs, so a curve
            // that holds its value does not switch the object again on every sample.
            if (o.activeSelf() != (value >= 0.5f)) o.SetActive(value >= 0.5f);
            return;
        case AnimatedProperty::Sprite:
            // Sprites are not numbers and cannot pass through `value`; Sample sends them to
            // SetSprite instead.
            return;  // SetSprite
    }
}

// A null sprite is a valid value: it comes from a null key and leaves the renderer with no sprite
// at all.
void AnimationBinding::SetSprite(const std::string& path, const std::shared_ptr<Sprite>& sprite) {
    Target* target = TargetOf(path);
    if (!target) return;
    auto* sr = target->object->GetComponent<SpriteRenderer>();
    if (!sr) {
        WarnOnce("no SpriteRenderer on " + Quote(target->object->Path()) + " for its sprite");
        return;
    }
    sr->sprite = sprite;
}

// ======================================================================================= AnimationClip

namespace {

// These are the exact spellings a clip may use. The fault text in FromJson lists them by hand, so
// a new property has to be added in both places, and in AnimationBinding::Set as well.
const std::map<std::string, AnimatedProperty>& PropertyNames() {
    static const std::map<std::string, AnimatedProperty> names{
        {"position.x", AnimatedProperty::PositionX}, {"position.y", AnimatedProperty::PositionY},
        {"position.z", AnimatedProperty::PositionZ}, {"rotation.x", AnimatedProperty::RotationX},
        {"rotation.y", AnimatedProperty::RotationY}, {"rotation.z", AnimatedProperty::RotationZ},
        {"scale.x", AnimatedProperty::ScaleX},       {"scale.y", AnimatedProperty::ScaleY},
        {"scale.z", AnimatedProperty::ScaleZ},       {"color.r", AnimatedProperty::ColorR},
        {"color.g", AnimatedProperty::ColorG},       {"color.b", AnimatedProperty::ColorB},
        {"color.a", AnimatedProperty::ColorA},       {"alpha", AnimatedProperty::Alpha},
        {"active", AnimatedProperty::Active},        {"sprite", AnimatedProperty::Sprite}};
    return names;
}

// Loads every sprite while reading, so a bad path is a fault of the clip and not a surprise during
// play. Returning true means each key was added, and since the list was not empty, the caller can
// take the last element. Sprite keys have no interpolation: each holds until the next.
bool ReadSpriteKeys(const json& keys, std::vector<SpriteKey>& out, const std::string& where,
                    std::vector<std::string>& faults) {
    if (!keys.is_array() || keys.empty()) {
        faults.push_back(where + ": expected a list of [time, sprite path] keys");
        return false;
    }
    bool ok = true;
    for (size_t i = 0; i < keys.size(); ++i) {
        const json& k = keys[i];
        std::string at = where + ", key " + std::to_string(i);
        if (!k.is_array() || k.size() != 2 || !k[0].is_number() || !(k[1].is_string() || k[1].is_null()) ||
            !std::isfinite(k[0].get<float>()) || k[0].get<float>() < 0) {
            faults.push_back(at + ": expected [time, sprite path or null]");
            ok = false;
            continue;
        }
        SpriteKey key;
        key.time = k[0].get<float>();
        // A null in place of the path leaves key.sprite empty, which hides the picture from that
        // time on.
        if (k[1].is_string()) {
            std::string error, path = k[1].get<std::string>();
            key.sprite = std::dynamic_pointer_cast<Sprite>(Resources::TryLoad(path, typeid(Sprite), error));
            if (!key.sprite) {
                faults.push_back(at + ": sprite " + Quote(path) + ": " + error);
                ok = false;
                continue;
            }
        }
        out.push_back(std::move(key));
    }
    std::stable_sort(out.begin(), out.end(), [](const SpriteKey& a, const SpriteKey& b) { return a.time < b.time; });
    return ok;
}

}  // namespace

// Checks the whole object before giving up, so one run can report faults in many curves and
// events. Returns null when this call added any fault, however small, even an unknown key; faults
// already in the list on entry do not count.
std::shared_ptr<AnimationClip> AnimationClip::FromJson(const json& in, const std::string& where,
                                                       std::vector<std::string>& faults) {
    size_t before = faults.size();
    if (!in.is_object()) {
        faults.push_back(where + ": expected a clip object");
        return nullptr;
    }
    CheckKeys(in, {"length", "loop", "curves", "events"}, where, faults);
    auto clip = std::make_shared<AnimationClip>();
    float end = 0;  // the last key or event
    if (in.contains("loop")) {
        if (in["loop"].is_boolean()) clip->loop = in["loop"].get<bool>();
        else faults.push_back(where + ": loop is true or false");
    }
    if (in.contains("curves")) {
        const json& curves = in["curves"];
        if (!curves.is_array()) faults.push_back(where + ": curves is a list");
        for (size_t i = 0; curves.is_array() && i < curves.size(); ++i) {
            const json& c = curves[i];
            std::string at = where + ", curve " + std::to_string(i);
            if (!c.is_object()) {
                faults.push_back(at + ": expected an object");
                continue;
            }
            CheckKeys(c, {"path", "property", "interpolation", "keys"}, at, faults);
            ClipCurve curve;
            if (c.contains("path")) {
                if (c["path"].is_string()) curve.path = c["path"].get<std::string>();
                else faults.push_back(at + ": path is a text");
            }
            // A missing property, one that is not text and an unknown name all end as the same end
            // iterator, so a single check below handles the three cases.
            auto prop = c.contains("property") && c["property"].is_string()
                            ? PropertyNames().find(c["property"].get<std::string>())
                            : PropertyNames().end();
            if (prop == PropertyNames().end()) {
                faults.push_back(at + ": property " + (c.contains("property") ? c["property"].dump() : "missing") +
                                 " is not one of position.x/y/z, rotation.x/y/z, scale.x/y/z, color.r/g/b/a, "
                                 "alpha, active, sprite");
                continue;
            }
            curve.property = prop->second;
            // From here on, faults name the path and property too, which is easier to find in a
            // file than a bare curve number.
            at += " (" + Quote(curve.path) + " " + prop->first + ")";
            KeyInterpolation interpolation = KeyInterpolation::Linear;
            if (c.contains("interpolation")) ReadInterpolation(c["interpolation"], interpolation, at, faults);
            // what can only switch, switches: no half a sprite, no half active
            if (curve.property == AnimatedProperty::Active) interpolation = KeyInterpolation::Constant;
            if (!c.contains("keys")) {
                faults.push_back(at + ": no keys");
                continue;
            }
            if (curve.property == AnimatedProperty::Sprite) {
                if (!ReadSpriteKeys(c["keys"], curve.sprites, at, faults)) continue;
                end = std::max(end, curve.sprites.back().time);
            } else {
                if (!ReadCurve(c["keys"], interpolation, curve.curve, at, faults)) continue;
                // The default given to ReadCurve is not enough, because a single key may carry its
                // own "interpolation"; this overrides those keys as well.
                if (curve.property == AnimatedProperty::Active)
                    for (auto& k : curve.curve.keys) k.interpolation = KeyInterpolation::Constant;
                end = std::max(end, curve.curve.keys.back().time);
            }
            clip->curves.push_back(std::move(curve));
        }
    }
    if (in.contains("events")) {
        const json& events = in["events"];
        if (!events.is_array()) faults.push_back(where + ": events is a list");
        for (size_t i = 0; events.is_array() && i < events.size(); ++i) {
            const json& e = events[i];
            std::string at = where + ", event " + std::to_string(i);
            // A non-object event passes this call unnoticed and is caught by the shape check that
            // follows.
            CheckKeys(e, {"time", "function", "argument"}, at, faults);
            if (!e.is_object() || !e.contains("time") || !e["time"].is_number() || !e.contains("function") ||
                !e["function"].is_string() || e["function"].get<std::string>().empty() ||
                (e.contains("argument") && !e["argument"].is_string())) {
                faults.push_back(at + ": expected {\"time\": t, \"function\": name, \"argument\": text}");
                continue;
            }
            AnimationEvent ev{e["time"].get<float>(), e["function"].get<std::string>(),
                              e.value("argument", std::string())};
            if (!std::isfinite(ev.time) || ev.time < 0) {
                faults.push_back(at + ": time is before the start");
                continue;
            }
            end = std::max(end, ev.time);
            clip->events.push_back(std::move(ev));
        }
        // Sorted so that events fire in time order; those at the same time keep their order in the
        // file.
        std::stable_sort(clip->events.begin(), clip->events.end(),
                         [](const AnimationEvent& a, const AnimationEvent& b) { return a.time < b.time; });
    }
    // Without "length" the clip ends at its last key or event: keys up to 1.0 and an event at 1.5
    // give 1.5. An explicit length may be longer, holding the last values, or shorter, cutting off
    // later keys.
    clip->length = end;
    if (in.contains("length")) {
        const json& l = in["length"];
        if (!l.is_number() || !std::isfinite(l.get<float>()) || l.get<float>() < 0)
            faults.push_back(where + ": length is a number of seconds, 0 or more");
        else clip->length = l.get<float>();
    }
    // events past the end would never fire
    for (auto& e : clip->events)
        if (e.time > clip->length + 1e-6f)
            faults.push_back(where + ": event " + Quote(e.function) + " at " + std::to_string(e.time) +
                             " s lies after the clip's end");
    if (faults.size() != before) return nullptr;
    return clip;
}

// Maps play time, which runs on across loops, to a time inside the clip. With length 2 a looping
// clip turns 5 into 1 and -0.5 into 1.5; a clip that does not loop stops at 0 or 2. At exactly 2
// the looping one is back at 0. The length test keeps fmod from dividing by zero.
float AnimationClip::LocalTime(float playTime) const {
    if (length <= 0) return 0;
    if (!loop) return Clamp(playTime, 0, length);
    float t = std::fmod(playTime, length);
    if (t < 0) t += length;
    return t;
}

// Applies the values of all curves at one moment, in list order, so a later curve for the same
// path and property wins. The time is clamped, not wrapped: a looping clip needs LocalTime first.
void AnimationClip::Sample(AnimationBinding& binding, float time) const {
    time = Clamp(time, 0, length);
    for (const ClipCurve& c : curves) {
        if (c.property == AnimatedProperty::Sprite) {
            // the last key at or before `time`; before the first key, the first
            auto it = std::upper_bound(c.sprites.begin(), c.sprites.end(), time,
                                       [](float t, const SpriteKey& k) { return t < k.time; });
            const SpriteKey& key = it == c.sprites.begin() ? c.sprites.front() : *(it - 1);
            binding.SetSprite(c.path, key.sprite);
        } else {
            binding.Set(c.path, c.property, c.curve.Evaluate(time));
        }
    }
}

// Calls `fire` for the events between two play times, in the order they are met, which is reversed
// when time runs backwards. The start is left out unless includeFrom is set, so an event at the
// point where two steps meet does not fire in both. When `fire` returns false the walk ends at
// once, which lets an event that changes the state stop the rest.
void AnimationClip::ForEachEventPassed(float from, float to, bool includeFrom,
                                       const std::function<bool(const AnimationEvent&)>& fire) const {
    if (events.empty()) return;
    // `u` lies on the way from `from` to `to` (the end included, the start only when asked)
    auto passed = [&](float u) {
        if (to >= from) return (u > from || (includeFrom && u == from)) && u <= to;
        return (u < from || (includeFrom && u == from)) && u >= to;
    };
    if (!loop || length <= 0) {
        // Past the end both times clamp to the same value, so a finished clip does not fire its
        // last event again on later steps.
        from = Clamp(from, 0, length);
        to = Clamp(to, 0, length);
        if (from == to && !includeFrom) return;
        if (to >= from) {
            for (auto& e : events)
                if (passed(e.time) && !fire(e)) return;
        } else {
            for (auto it = events.rbegin(); it != events.rend(); ++it)
                if (passed(it->time) && !fire(*it)) return;
        }
        return;
    }
    // Numbers of the loop passes that hold the two ends; floor also gives the right pass for
    // negative times. With length 2 and an event at 0.5, going from 1.8 to 4.7 covers passes 0 to
    // 2: 0.5 is behind the start, while 2.5 and 4.5 fire.
    long first = static_cast<long>(std::floor(from / length));
    long last = static_cast<long>(std::floor(to / length));
    if (to >= from) {
        // Limits the work after a very long step or with a very short clip. The passes nearest to
        // `to` are kept and the older ones are dropped, along with their events.
        first = std::max(first, last - kMaxPassesPerStep);
        for (long k = first; k <= last; ++k)
            for (auto& e : events)
                if (passed(static_cast<float>(k) * length + e.time) && !fire(e)) return;
    } else {
        first = std::min(first, last + kMaxPassesPerStep);
        for (long k = first; k >= last; --k)
            for (auto it = events.rbegin(); it != events.rend(); ++it)
                if (passed(static_cast<float>(k) * length + it->time) && !fire(*it)) return;
    }
}

// ===================================================================================== AnimationEvents

namespace {
// Created on first use, so Add can be called from static initialisers in other source files
// whatever their order. A multimap, because several component types may answer to the same event
// name.
std::multimap<std::string, AnimationEvents::Call>& EventTable() {
    static std::multimap<std::string, AnimationEvents::Call> table;
    return table;
}
}  // namespace

// Adds to the calls already under this name and does not look for duplicates. Send tries them in
// the order they were added.
void AnimationEvents::Add(const std::string& name, Call call) { EventTable().emplace(name, std::move(call)); }

// Offers the event to each live component of the object, trying the calls under this name until
// one returns true. The result is false when the name is unknown or no component accepted it, so
// the caller can tell that the event went nowhere.
bool AnimationEvents::Send(GameObject& object, const std::string& name, const std::string& argument) {
    auto [begin, end] = EventTable().equal_range(name);
    if (begin == end) return false;
    // the operations may add or remove components: call through handles collected first
    std::vector<Ref<Component>> receivers;
    for (auto& c : object.components())
        if (c->alive()) receivers.emplace_back(c.get());
    bool any = false;
    for (auto& ref : receivers) {
        for (auto it = begin; it != end; ++it) {
            Component* c = ref.get();
            // Checked before each call, since an earlier receiver, or an earlier call on this same
            // one, may have removed the component. Components added during the sending are not in
            // the list and do not get this event.
            if (!c) break;
            if (it->second(*c, argument)) {
                any = true;
                break;  // once per component
            }
        }
    }
    return any;
}

}  // namespace tt
