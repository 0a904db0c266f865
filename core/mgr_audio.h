#pragma once
// Named sounds. Callers name a clip ("button_press", "loop2_tamsel"); the manager loads "Audios/NAME",
// makes a sound object "Audio:NAME" for it and removes one-shots again once the clip has ended.
// Scene-bound sounds hang under "Audio Root", which belongs to the scene and goes with it.
#include <map>
#include <string>
#include <vector>

#include "platform/audio/audio.h"
#include "platform/core/object.h"

namespace tt {

class MgrAudio : public Component {
    TT_COMPONENT(MgrAudio)
 public:
    // parent of the scene-bound sound objects, made in the current scene on first need
    static inline Ref<GameObject> AudioRoot;
    // named sounds by clip name: scene-bound, and those whose objects survive scene switches
    std::map<std::string, Ref<AudioSource>> m_Audios;
    std::map<std::string, Ref<AudioSource>> m_DontDestroyAudios;


    // A named sound: the one already registered under the name is kept (started again if it has
    // stopped, never restarted while it plays). A one-shot is removed after the clip's length.
    AudioSource* Play(const std::string& clipName, bool loop, float volume, float pitch);
    AudioSource* Play(const std::string& clipName, float volume = 1);
    // On the caller's own object (its audio source, added if it has none).
    AudioSource* Play(GameObject* go, const std::string& clipName, bool loop, float volume, float pitch);
    AudioSource* Play(GameObject* go, const std::string& clipName, float volume = 1);
    // A one-shot that may overlap itself; not registered, so Stop / IsPlaying never see it.
    AudioSource* MultPlay(const std::string& clipName, float volume = 1, float pitch = 1);
    // One of the names at random: looping through Play, else through MultPlay.
    AudioSource* RandomPlay(const std::vector<std::string>& clipNames, bool loop);
    // As Play, but the sound object survives scene switches.
    AudioSource* DontDestroyPlay(const std::string& clipName, bool loop, float volume, float pitch);

    void Pause(const std::string& clipName);
    void Stop(const std::string& clipName);  // the entry and its object stay
    bool IsPlaying(const std::string& clipName) const;
    // After `delay` seconds (a delayed call of the tool kit, so a scene switch cancels it): destroy the
    // sound registered under the name then, or only its audio source on a caller's own object.
    void DestroyAudio(const std::string& clipName, float delay, bool dontDestroyAudio);
    // Forgets the scene-bound names; nothing is stopped or destroyed.
    void Clear();

    // Whether any sound of that clip plays, named or one-shot (the play scripts' "playing CLIP").
    static bool AnyPlaying(const std::string& clipName);

 private:
    static std::shared_ptr<AudioClip> LoadClip(const std::string& clipName);
    static GameObject* Root();
    static AudioSource* Start(AudioSource& source, const std::shared_ptr<AudioClip>& clip, bool loop, float volume,
                              float pitch);
    // the live source under the name, dropping an entry whose source has gone
    static AudioSource* Live(std::map<std::string, Ref<AudioSource>>& table, const std::string& clipName);
    AudioSource* PlayNamed(const std::string& clipName, bool loop, float volume, float pitch, bool dontDestroy);
};

}  // namespace tt
