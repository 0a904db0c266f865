#pragma once
// Skeletal animation, kept small: the bones are the child objects of the skeleton's object (found by
// name at any depth), a SkeletonData asset ("Skeletons/rate_boy", a .json file) holds named animations
// that key bone rotation, translation and scale relative to the pose the bones had when the skeleton
// first played (their setup pose), switch slot attachments (a slot is a child object; its attachment is
// the one child of it that is active), and send named events.
//
//   { "animations": {
//       "wave": { "duration": 1,
//         "bones": { "Arm": { "rotate": [[0, 0], [0.5, 40], [1, 0]], "x": [[0, 0], [1, 0.2]],
//                             "y": [...], "scaleX": [...], "scaleY": [...], "interpolation": "Smooth" } },
//         "slots": { "Eyes": [[0, "open"], [0.9, "shut"], [1, "open"]] },   // null: nothing shown
//         "events": [ { "time": 0.5, "name": "step", "text": "left" } ] } } }
//
// `duration` defaults to the last key. Tracks play at once, track 0 first: where two tracks key the same
// bone property the higher track wins (no blending); bones keyed by no playing animation go back to
// their setup pose. Changing a track's animation is a cut.
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/anim/animation_clip.h"
#include "platform/core/object.h"
#include "platform/data/serialize.h"

namespace tt {

class SkeletonData : public Asset {
 public:
    struct BoneTimeline {
        std::string bone;
        AnimationCurve rotate, x, y, scaleX, scaleY;  // degrees, units, factors; empty: not keyed
    };
    struct SlotKey {
        float time = 0;
        std::string attachment;  // empty: none shown
    };
    struct SlotTimeline {
        std::string slot;
        std::vector<SlotKey> keys;
    };
    struct Event {
        float time = 0;
        std::string name, text;
    };
    struct Animation {
        std::string name;
        float duration = 0;
        std::vector<BoneTimeline> bones;
        std::vector<SlotTimeline> slots;
        std::vector<Event> events;  // sorted by time
    };

    std::map<std::string, Animation> animations;
    const Animation* Find(const std::string& name) const;

    // Null with the faults (each starting with `fileName`) on bad data.
    static std::shared_ptr<SkeletonData> FromJson(const nlohmann::json& in, const std::string& fileName,
                                                  std::vector<std::string>& faults);
};

// What the skeleton tells its listeners.
struct SkeletonEvent {
    enum class Kind { Start, Complete, End, Event };
    Kind kind = Kind::Start;
    int track = 0;
    std::string animation;
    std::string name, text;  // Event only
};

class SkeletonAnimation : public Component {
    TT_COMPONENT(SkeletonAnimation)
 public:
    std::shared_ptr<SkeletonData> skeletonData;
    std::string animationName;  // played on track 0 from the start, when set
    bool loop = true;
    float timeScale = 1;        // 0 freezes; negative counts as 0

    void OnStart() override;
    void OnUpdate() override;

    // Plays `name` on `track` now, replacing what plays and dropping what was queued there. False (and
    // a warning) for an unknown animation.
    bool SetAnimation(int track, const std::string& name, bool loop);
    // Queues `name` after the last entry of `track`: delay > 0 starts it that many seconds after the
    // previous entry started; delay ≤ 0 when the previous entry ends (a looping one: at the end of its
    // current pass) plus delay. On an empty track it starts after `delay` seconds (at once for ≤ 0).
    bool AddAnimation(int track, const std::string& name, bool loop, float delay = 0);
    void ClearTrack(int track);
    void ClearTracks();
    // The animation playing on `track`, empty when none; and its time in seconds.
    std::string CurrentAnimation(int track) const;
    float TrackTime(int track) const;

    // Listeners get Start (an entry begins), Complete (each pass ends), End (an entry is replaced or
    // cleared) and Event (a keyed event). A listener may change the tracks or remove listeners.
    int AddListener(std::function<void(const SkeletonEvent&)> listener);
    void RemoveListener(int id);

    // Advances the tracks by `seconds` (already scaled) and poses the bones.
    void Advance(float seconds);

 private:
    struct Entry {
        std::shared_ptr<SkeletonData> data;  // keeps `animation` alive if the field is reassigned
        const SkeletonData::Animation* animation = nullptr;
        bool loop = false;
        float delay = 0;  // queued: as given to AddAnimation
        float time = 0;   // seconds since it started
        bool fresh = true;  // events at its start are still due
    };
    struct Track {
        bool playing = false;
        Entry current;
        float waiting = 0;   // an empty track counts down the first queued entry's delay
        std::vector<Entry> queue;
    };
    struct BoneRef {
        Ref<GameObject> object;
        Vec3 position, scale, euler;  // setup pose
    };
    const SkeletonData::Animation* Lookup(const std::string& name);
    Track& TrackAt(int track);
    void Notify(SkeletonEvent event);
    void Start(int track, Entry entry);
    float StartTimeOfNext(const Track& t) const;
    void Pose();
    BoneRef* Bone(const std::string& name);
    GameObject* Slot(const std::string& name);
    GameObject* FindBelow(GameObject& from, const std::string& name) const;
    // Runs one track's time forward; false when a listener changed the tracks meanwhile.
    bool AdvanceTrack(int index, float seconds);

    std::map<int, Track> m_tracks;
    std::map<std::string, BoneRef> m_bones;
    std::map<std::string, Ref<GameObject>> m_slots;
    std::vector<std::pair<int, std::function<void(const SkeletonEvent&)>>> m_listeners;
    int m_nextListener = 1;
    unsigned m_serial = 0;  // bumped on every change of a track
};

}  // namespace tt
