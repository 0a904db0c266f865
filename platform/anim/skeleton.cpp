/*
 * Loads skeleton animation data from JSON and plays it on the objects below a SkeletonAnimation.
 * Each track holds one current entry and a queue. Every update, Advance moves the tracks forward
 * one by one, sending Start, Event, Complete and End to the listeners, and Pose then merges the
 * playing tracks and writes the result to the bones and slots. Listeners run in the middle of this
 * and may change tracks or destroy the component, so m_serial is raised at each track change and
 * compared after each notification. Bone keys are relative to a setup pose, which is read from the
 * transform when the bone is first found.
 */
#include "platform/anim/skeleton.h"

#include <algorithm>
#include <cmath>
#include <deque>
#include <nlohmann/json.hpp>

#include "platform/core/log.h"
#include "platform/core/time.h"
#include "platform/data/registry.h"

namespace tt {

using nlohmann::json;
using namespace animation_detail;

// ========================================================================================= SkeletonData

namespace {

// Bounds the loop in AdvanceTrack, so a long queue of entries that take no time cannot hold up a
// frame.
constexpr int kMaxSwitchesPerStep = 32;  // queued entries started in one frame (zero-length ones)

// The test is made on the value as a float, so a number too large for one becomes infinite and is
// refused, just like a negative one.
bool FiniteNonNegative(const json& j) { return j.is_number() && std::isfinite(j.get<float>()) && j.get<float>() >= 0; }

// Fills `anim` and adds a fault for each problem found instead of stopping at the first, so one
// load can report several. `anim` may be left half filled; FromJson drops the whole result when
// there was a fault.
void ReadAnimation(const std::string& name, const json& in, const std::string& where, SkeletonData::Animation& anim,
                   std::vector<std::string>& faults) {
    anim.name = name;
    if (!in.is_object()) {
        faults.push_back(where + ": expected an object");
        return;
    }
    CheckKeys(in, {"duration", "bones", "slots", "events"}, where, faults);
    // Latest key or event time seen so far, which becomes the duration when the file gives none.
    float end = 0;
    auto last = [&end](const AnimationCurve& c) {
        if (!c.empty()) end = std::max(end, c.keys.back().time);
    };
    if (in.contains("bones")) {
        if (!in["bones"].is_object()) faults.push_back(where + ": bones maps bone names to their keys");
        else
            for (auto it = in["bones"].begin(); it != in["bones"].end(); ++it) {
                std::string at = where + ", bone " + Quote(it.key());
                CheckKeys(it.value(), {"rotate", "x", "y", "scaleX", "scaleY", "interpolation"}, at, faults);
                SkeletonData::BoneTimeline bone;
                bone.bone = it.key();
                // The bone's own interpolation is only the default handed to ReadCurve for its
                // curves, so it has to be read before the first of them.
                KeyInterpolation interpolation = KeyInterpolation::Linear;
                if (it.value().contains("interpolation"))
                    ReadInterpolation(it.value()["interpolation"], interpolation, at, faults);
                // A channel absent from the file leaves its curve empty, and Pose then leaves that
                // channel alone.
                auto curve = [&](const char* key, AnimationCurve& out) {
                    if (!it.value().contains(key)) return;
                    ReadCurve(it.value()[key], interpolation, out, at + " " + key, faults);
                    last(out);
                };
                curve("rotate", bone.rotate);
                curve("x", bone.x);
                curve("y", bone.y);
                curve("scaleX", bone.scaleX);
                curve("scaleY", bone.scaleY);
                anim.bones.push_back(std::move(bone));
            }
    }
    if (in.contains("slots")) {
        if (!in["slots"].is_object()) faults.push_back(where + ": slots maps slot names to their keys");
        else
            for (auto it = in["slots"].begin(); it != in["slots"].end(); ++it) {
                std::string at = where + ", slot " + Quote(it.key());
                SkeletonData::SlotTimeline slot;
                slot.slot = it.key();
                if (!it.value().is_array() || it.value().empty()) faults.push_back(at + ": expected a list of keys");
                for (auto& k : it.value()) {
                    if (!k.is_array() || k.size() != 2 || !FiniteNonNegative(k[0]) || !(k[1].is_string() || k[1].is_null())) {
                        faults.push_back(at + ": keys are [time, attachment name or null]");
                        break;
                    }
                    // A null attachment is stored as an empty name. Pose compares it with the
                    // children's names, so it hides each child that has a name.
                    slot.keys.push_back({k[0].get<float>(), k[1].is_string() ? k[1].get<std::string>() : std::string()});
                    end = std::max(end, slot.keys.back().time);
                }
                // Pose searches the keys by binary search, so they must be in time order. The sort
                // is stable: of two keys at the same time, the one later in the file stays later
                // and is the one shown.
                std::stable_sort(slot.keys.begin(), slot.keys.end(),
                                 [](const SkeletonData::SlotKey& a, const SkeletonData::SlotKey& b) { return a.time < b.time; });
                anim.slots.push_back(std::move(slot));
            }
    }
    if (in.contains("events")) {
        if (!in["events"].is_array()) faults.push_back(where + ": events is a list");
        else
            for (auto& e : in["events"]) {
                CheckKeys(e, {"time", "name", "text"}, where + ", event", faults);
                if (!e.is_object() || !e.contains("time") || !FiniteNonNegative(e["time"]) || !e.contains("name") ||
                    !e["name"].is_string() || (e.contains("text") && !e["text"].is_string())) {
                    faults.push_back(where + ": events are {\"time\": t, \"name\": text, \"text\": text}");
                    continue;
                }
                anim.events.push_back({e["time"].get<float>(), e["name"].get<std::string>(), e.value("text", std::string())});
                end = std::max(end, anim.events.back().time);
            }
        // AdvanceTrack sends the events of a pass in list order, so they must be sorted; events at
        // the same time keep the order of the file.
        std::stable_sort(anim.events.begin(), anim.events.end(),
                         [](const SkeletonData::Event& a, const SkeletonData::Event& b) { return a.time < b.time; });
    }
    // With a last bone key at 1 and an event at 1.5 the duration is 1.5. A duration in the file
    // replaces this and may be longer, which holds the last pose, or shorter, which cuts a loop
    // before its last keys.
    anim.duration = end;
    if (in.contains("duration")) {
        if (FiniteNonNegative(in["duration"])) anim.duration = in["duration"].get<float>();
        else faults.push_back(where + ": duration is a number of seconds, 0 or more");
    }
}

// The initializer runs the registration during static initialization; the bool exists only to give
// it a place to run. The loader turns parse faults and content faults alike into one error text
// and a null asset.
const bool kLoaderRegistered = [] {
    Resources::RegisterLoader(typeid(SkeletonData), {".json"},
                              [](const std::string& path, const std::string& bytes, std::string& error) {
                                  std::vector<std::string> faults;
                                  std::string file = "data/resources/" + path + ".json";
                                  json j = ParseFile(bytes, file, faults);
                                  auto data = faults.empty() ? SkeletonData::FromJson(j, file, faults) : nullptr;
                                  if (!data) error = Summary(faults);
                                  return std::static_pointer_cast<Asset>(data);
                              });
    return true;
}();

}  // namespace

// The pointer points into the `animations` map, so it is valid only as long as this SkeletonData
// is.
const SkeletonData::Animation* SkeletonData::Find(const std::string& name) const {
    auto it = animations.find(name);
    return it == animations.end() ? nullptr : &it->second;
}

// Returns null if this call added a fault. The list may already hold faults from the caller, which
// is why its size is compared with the one at entry instead of being tested for empty.
std::shared_ptr<SkeletonData> SkeletonData::FromJson(const json& in, const std::string& fileName,
                                                     std::vector<std::string>& faults) {
    size_t before = faults.size();
    auto data = std::make_shared<SkeletonData>();
    if (!in.is_object() || !in.contains("animations") || !in["animations"].is_object()) {
        faults.push_back(fileName + ": expected {\"animations\": {name: animation}}");
        return nullptr;
    }
    CheckKeys(in, {"animations"}, fileName, faults);
    // The map entry is created first and filled in place, so an animation ends up under the same
    // name that it carries in `name`.
    for (auto it = in["animations"].begin(); it != in["animations"].end(); ++it)
        ReadAnimation(it.key(), it.value(), fileName + ", animation " + Quote(it.key()), data->animations[it.key()],
                      faults);
    if (faults.size() != before) return nullptr;
    return data;
}

// ==================================================================================== SkeletonAnimation

TT_REGISTER_COMPONENT(SkeletonAnimation) {
    t.Field("skeletonData", &SkeletonAnimation::skeletonData);
    t.Field("animationName", &SkeletonAnimation::animationName);
    t.Field("loop", &SkeletonAnimation::loop);
    t.Field("timeScale", &SkeletonAnimation::timeScale);
}

void SkeletonAnimation::OnStart() {
    if (animationName.empty()) return;
    // code that set a track before this start wins over the scene's first animation
    for (auto& [index, t] : m_tracks)
        if (t.playing || !t.queue.empty()) return;
    SetAnimation(0, animationName, loop);
}

// A negative timeScale counts as 0: playback stops but does not run backwards.
void SkeletonAnimation::OnUpdate() { Advance(Time::deltaTime() * std::max(0.0f, timeScale)); }

const SkeletonData::Animation* SkeletonAnimation::Lookup(const std::string& name) {
    const SkeletonData::Animation* anim = skeletonData ? skeletonData->Find(name) : nullptr;
    if (!anim)
        LogWarning("SkeletonAnimation on '" + gameObject().Path() + "': no animation " + Quote(name) +
                   (skeletonData ? std::string() : std::string(" (no skeleton data)")));
    return anim;
}

// Creates the track on first use. A negative index gives track 0.
SkeletonAnimation::Track& SkeletonAnimation::TrackAt(int track) { return m_tracks[std::max(0, track)]; }

int SkeletonAnimation::AddListener(std::function<void(const SkeletonEvent&)> listener) {
    m_listeners.emplace_back(m_nextListener, std::move(listener));
    return m_nextListener++;
}

void SkeletonAnimation::RemoveListener(int id) {
    for (auto& [i, fn] : m_listeners)
        if (i == id) fn = nullptr;  // emptied, not erased: it may be running
}

// Goes by index and reads the size again each round, because a listener may add others and so move
// the vector's storage; those added are called for this event too. A listener may also destroy the
// component, so no member is touched once `self` is empty.
void SkeletonAnimation::Notify(SkeletonEvent event) {
    Ref<SkeletonAnimation> self(this);
    for (size_t i = 0; i < m_listeners.size(); ++i) {
        auto fn = m_listeners[i].second;  // a copy: the listener may remove itself
        if (fn) fn(event);
        if (!self) return;
    }
}

// Raises m_serial exactly once, and does so before the listeners hear of it. AdvanceTrack counts
// on this: a serial higher than one more than before means that a listener changed the tracks.
// Notify comes last because the track may be different afterwards.
void SkeletonAnimation::Start(int track, Entry entry) {
    Track& t = TrackAt(track);
    entry.time = 0;
    entry.fresh = true;
    t.current = entry;
    t.playing = true;
    ++m_serial;
    Notify({SkeletonEvent::Kind::Start, track, entry.animation->name, {}, {}});
}

// The lookup comes first, so an unknown name leaves the track as it was. The old entry and its
// queue are gone before End is sent, so a listener asking for the current animation then gets an
// empty name.
bool SkeletonAnimation::SetAnimation(int track, const std::string& name, bool loopIt) {
    const SkeletonData::Animation* anim = Lookup(name);
    if (!anim) return false;
    Track& t = TrackAt(track);
    std::string ended = t.playing ? t.current.animation->name : std::string();
    t.queue.clear();
    t.playing = false;
    ++m_serial;
    if (!ended.empty()) Notify({SkeletonEvent::Kind::End, track, ended, {}, {}});
    Entry e;
    // The entry keeps the data beside the pointer into it, so it still refers to the data it came
    // from when skeletonData is changed later.
    e.data = skeletonData;
    e.animation = anim;
    e.loop = loopIt;
    Start(track, e);
    return true;
}

// What `delay` means depends on the track. On an idle track with an empty queue it is a countdown
// from now, with negatives taken as 0. Behind a playing entry StartTimeOfNext reads it: above 0 it
// is a time on that entry, and 0 or less counts back from its end.
bool SkeletonAnimation::AddAnimation(int track, const std::string& name, bool loopIt, float delay) {
    const SkeletonData::Animation* anim = Lookup(name);
    if (!anim) return false;
    if (!std::isfinite(delay)) delay = 0;
    Track& t = TrackAt(track);
    if (!t.playing && t.queue.empty()) t.waiting = std::max(0.0f, delay);
    Entry e;
    e.data = skeletonData;
    e.animation = anim;
    e.loop = loopIt;
    e.delay = delay;
    t.queue.push_back(e);
    ++m_serial;
    return true;
}

void SkeletonAnimation::ClearTrack(int track) {
    auto it = m_tracks.find(track);
    if (it == m_tracks.end()) return;
    Track& t = it->second;
    std::string ended = t.playing ? t.current.animation->name : std::string();
    t.playing = false;
    t.queue.clear();
    ++m_serial;
    if (!ended.empty()) Notify({SkeletonEvent::Kind::End, track, ended, {}, {}});
    // Poses at once, so bones that no other track keys return to their setup pose without waiting
    // for the next update.
    Pose();
}

void SkeletonAnimation::ClearTracks() {
    // The indices are copied because End listeners run inside ClearTrack and may add tracks during
    // the loop.
    std::vector<int> indices;
    for (auto& [i, t] : m_tracks) indices.push_back(i);
    for (int i : indices) ClearTrack(i);
}

std::string SkeletonAnimation::CurrentAnimation(int track) const {
    auto it = m_tracks.find(track);
    return it != m_tracks.end() && it->second.playing ? it->second.current.animation->name : std::string();
}

// Seconds since the entry started, not wrapped: a looping animation of 2 seconds gives 5 after 5
// seconds. 0 when nothing plays.
float SkeletonAnimation::TrackTime(int track) const {
    auto it = m_tracks.find(track);
    return it != m_tracks.end() && it->second.playing ? it->second.current.time : 0;
}

// Time on the current entry at which the next one takes over. It needs a playing track and a queue
// that is not empty.
float SkeletonAnimation::StartTimeOfNext(const Track& t) const {
    const Entry& next = t.queue.front();
    if (next.delay > 0) return next.delay;
    float d = t.current.animation->duration;
    float end = d;
    // A loop is left at the end of a pass. With d = 2 and a time of 5 the quotient 2.5 rounds up
    // to 3, so the end is 6. Subtracting the epsilon keeps a time of 4, or a hair above it, at 4
    // instead of adding a pass, and the minimum of 1 lets a loop that has just begun play once.
    if (t.current.loop) end = d > 0 ? d * std::max(1.0f, std::ceil(t.current.time / d - Time::kEpsilon)) : 0;
    return std::max(0.0f, end + next.delay);
}

// Moves one track on by `seconds`, starting as many queued entries as fit. Returns false as soon
// as a listener has destroyed the component or changed any track, since the references held here
// may then be stale; the rest of the step is dropped for this track.
bool SkeletonAnimation::AdvanceTrack(int index, float seconds) {
    Ref<SkeletonAnimation> self(this);
    unsigned serial = m_serial;
    auto changed = [&] { return !self || m_serial != serial; };
    float left = seconds;
    for (int switches = 0; switches <= kMaxSwitchesPerStep; ++switches) {
        Track& t = TrackAt(index);
        if (!t.playing) {
            if (t.queue.empty()) return true;
            t.waiting -= left;
            if (t.waiting > Time::kEpsilon) return true;
            // Time left after the countdown goes to the new entry: with 0.2 to wait and a step of
            // 0.5, it starts 0.3 in.
            left = std::max(0.0f, -t.waiting);
            Entry e = t.queue.front();
            t.queue.erase(t.queue.begin());
            unsigned started = m_serial + 1;  // Start bumps it once; more: a listener changed the tracks
            Start(index, e);
            if (!self || m_serial != started) return false;
            serial = m_serial;
            continue;
        }
        Entry& cur = t.current;
        const SkeletonData::Animation& anim = *cur.animation;
        // run up to where the next queued entry takes over
        float step = left;
        bool handOver = false;
        if (!t.queue.empty()) {
            float at = StartTimeOfNext(t);
            // Also true when the takeover time has already passed, for example because the entry
            // was queued late. The step is then 0 and the switch happens at once.
            if (at - cur.time <= step + Time::kEpsilon) {
                step = std::max(0.0f, at - cur.time);
                handOver = true;
            }
        }
        float from = cur.time, to = cur.time + step, d = anim.duration;
        // The first step of an entry includes its start time, so an event at 0 fires. Later steps
        // leave out `from`, which the step before already covered.
        bool includeFrom = cur.fresh;
        cur.fresh = false;
        cur.time = to;
        // Copied because End is sent after the track has been given up, when a listener may have
        // replaced the entry.
        std::string name = anim.name;
        // events and completions passed on the way, once per pass
        {
            long first = 0, last = 0;
            if (cur.loop && d > 0) {
                // Starts one pass early for events placed after a shorter given duration: with d =
                // 1 and an event at 1.5, a step from 1.4 to 1.6 finds it in pass 0. The second
                // bound limits a huge step: with d = 0.5, going from 0 to 20 begins at pass 24 of
                // 40, and the earlier passes send nothing.
                first = std::max(static_cast<long>(std::floor(from / d)) - 1,
                                 static_cast<long>(std::floor(to / d)) - AnimationClip::kMaxPassesPerStep);
                last = static_cast<long>(std::floor(to / d));
            }
            for (long k = first; k <= last; ++k) {
                for (auto& e : anim.events) {
                    // Event times are moved to the entry's running time: with d = 2, an event at
                    // 0.5 in pass 3 is due at 6.5. An entry that does not loop has one pass and
                    // uses the time as it is.
                    float u = static_cast<float>(k) * d + e.time;
                    if (!cur.loop) u = e.time;
                    if ((u > from || (includeFrom && u == from)) && u <= to) {
                        Notify({SkeletonEvent::Kind::Event, index, name, e.name, e.text});
                        if (changed()) return false;
                    }
                }
                // Complete is sent after the events of its pass. Without looping it comes once, in
                // the step that reaches d, although the time goes on growing.
                float passEnd = cur.loop ? static_cast<float>(k + 1) * d : d;
                if (passEnd > from && passEnd <= to) {
                    Notify({SkeletonEvent::Kind::Complete, index, name, {}, {}});
                    if (changed()) return false;
                }
            }
        }
        if (!handOver) return true;
        left -= step;
        // The entry is copied out before the erase, and the track is marked idle before End is
        // sent. `serial` takes in this change of our own, so that `changed` reports only what the
        // listeners did.
        Entry next = t.queue.front();
        t.queue.erase(t.queue.begin());
        t.playing = false;
        ++m_serial;
        serial = m_serial;
        Notify({SkeletonEvent::Kind::End, index, name, {}, {}});
        if (changed()) return false;
        unsigned started = m_serial + 1;
        Start(index, next);
        if (!self || m_serial != started) return false;
        serial = m_serial;
    }
    // The unused part of the step is dropped. Entries still queued carry on with the next step.
    LogWarning("SkeletonAnimation on '" + gameObject().Path() + "': too many queued animations ended in one frame");
    return true;
}

void SkeletonAnimation::Advance(float seconds) {
    // A bad or negative time becomes a step of 0 instead of an early return, so fresh entries
    // still send their events at 0 and the pose is still written.
    if (!std::isfinite(seconds) || seconds < 0) seconds = 0;
    Ref<SkeletonAnimation> self(this);
    // Listeners may add tracks while this runs, so the loop uses a copy of the indices. A track
    // added now first moves in the next step.
    std::vector<int> indices;
    for (auto& [i, t] : m_tracks) indices.push_back(i);
    for (int i : indices) {
        AdvanceTrack(i, seconds);
        if (!self) return;
    }
    Pose();
}

// Breadth first, so of several objects with the same name the one nearest to `from` wins. `from`
// itself is not tested, and dead children are skipped along with everything below them.
GameObject* SkeletonAnimation::FindBelow(GameObject& from, const std::string& name) const {
    std::deque<GameObject*> open{&from};
    while (!open.empty()) {
        GameObject* o = open.front();
        open.pop_front();
        for (int i = 0; i < o->childCount(); ++i) {
            GameObject* c = o->GetChild(i);
            if (!c || !c->alive()) continue;
            if (c->name() == name) return c;
            open.push_back(c);
        }
    }
    return nullptr;
}

// Finds a bone once and remembers it with its setup pose. If the object goes away, the name is
// searched again and the setup pose is read from the new object.
SkeletonAnimation::BoneRef* SkeletonAnimation::Bone(const std::string& name) {
    auto it = m_bones.find(name);
    if (it != m_bones.end() && it->second.object) return &it->second;
    GameObject* found = FindBelow(gameObject(), name);
    if (!found) {
        if (it == m_bones.end()) {
            LogWarning("SkeletonAnimation on '" + gameObject().Path() + "': no bone " + Quote(name));
            // An entry without an object marks the name as warned about. The search is still
            // repeated on each call, so a bone added later is picked up.
            m_bones[name] = BoneRef{};  // warned once
        }
        return nullptr;
    }
    BoneRef b;
    b.object.Reset(found);
    // This must happen before Pose first writes to the bone; otherwise an animated pose would be
    // taken as the setup pose and offsets would add up from frame to frame.
    b.position = found->transform().localPosition();
    b.scale = found->transform().localScale();
    b.euler = found->transform().localEulerAngles();
    BoneRef& stored = m_bones[name] = b;
    return &stored;
}

// Like Bone, but there is no setup state and a missing slot gives no warning.
GameObject* SkeletonAnimation::Slot(const std::string& name) {
    auto& ref = m_slots[name];
    if (!ref) ref.Reset(FindBelow(gameObject(), name));
    return ref.get();
}

// Collects the result per bone first and writes it at the end, so each bone is set once with the
// outcome of all tracks. Where two tracks key the same channel, the one visited later replaces the
// other's value; they are not added or blended.
void SkeletonAnimation::Pose() {
    struct Out {
        Vec3 position, scale, euler;
        bool any = false;
    };
    std::map<std::string, Out> pose;
    // bones keyed by nothing that plays return to their setup pose
    for (auto& [name, b] : m_bones)
        if (b.object) pose[name] = {b.position, b.scale, b.euler, true};
    for (auto& [index, t] : m_tracks) {
        if (!t.playing) continue;
        const SkeletonData::Animation& anim = *t.current.animation;
        float d = anim.duration, time = t.current.time;
        // A loop wraps, so at exactly d it shows time 0 again, while other entries hold their last
        // pose. The check for 0 comes first because fmod by 0 gives no number.
        if (d <= 0) time = 0;
        else if (t.current.loop) time = std::fmod(time, d);
        else time = std::min(time, d);
        for (auto& bt : anim.bones) {
            BoneRef* b = Bone(bt.bone);
            if (!b) continue;
            Out& out = pose[bt.bone];
            if (!out.any) out = {b->position, b->scale, b->euler, true};
            // Angles and positions are added to the setup pose and scales are multiplied: a setup
            // angle of 10 with a key value of 30 gives 40, and a setup scale of 2 with 0.5 gives
            // 1.
            if (!bt.rotate.empty()) out.euler.z = b->euler.z + bt.rotate.Evaluate(time);
            if (!bt.x.empty()) out.position.x = b->position.x + bt.x.Evaluate(time);
            if (!bt.y.empty()) out.position.y = b->position.y + bt.y.Evaluate(time);
            if (!bt.scaleX.empty()) out.scale.x = b->scale.x * bt.scaleX.Evaluate(time);
            if (!bt.scaleY.empty()) out.scale.y = b->scale.y * bt.scaleY.Evaluate(time);
        }
        for (auto& st : anim.slots) {
            GameObject* slot = Slot(st.slot);
            if (!slot || st.keys.empty()) continue;
            // Finds the first key after `time`; the one before it is in force. With keys at 0 and
            // 0.5, a time of 0.5 already shows the second. Before the first key, the first one
            // applies.
            auto it = std::upper_bound(st.keys.begin(), st.keys.end(), time,
                                       [](float v, const SkeletonData::SlotKey& k) { return v < k.time; });
            const std::string& shown = (it == st.keys.begin() ? st.keys.front() : *(it - 1)).attachment;
            // Shows the children named like the attachment and turns off the others, calling
            // SetActive only on a change. Slots of tracks that no longer play are not visited, so
            // they keep what they last showed.
            for (int i = 0; i < slot->childCount(); ++i) {
                GameObject* c = slot->GetChild(i);
                bool on = c->name() == shown;
                if (c->alive() && c->activeSelf() != on) c->SetActive(on);
            }
        }
    }
    for (auto& [name, out] : pose) {
        auto it = m_bones.find(name);
        GameObject* o = it == m_bones.end() ? nullptr : it->second.object.get();
        if (!o || !out.any) continue;
        Transform& tr = o->transform();
        tr.SetLocalPosition(out.position);
        tr.SetLocalScale(out.scale);
        // from the setup angles, never read back: a flipped bone reads back as other angles
        tr.SetLocalEulerAngles(out.euler);
    }
}

}  // namespace tt
