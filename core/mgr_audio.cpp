/*
 * Plays sounds by clip name and keeps track of them in two tables, one for sounds that live with
 * the scene and one for those that survive a switch. Play and DontDestroyPlay share one source per
 * name and table, while MultPlay makes an untracked source each time so that copies can overlap.
 * Tracked one-shots are removed by a delayed DestroyAudio once the clip's length has passed; loops
 * stay until something else ends them.
 */
#include "core/mgr_audio.h"

#include "core/app.h"
#include "core/mgr_tool.h"
#include "platform/core/log.h"
#include "platform/core/random.h"
#include "platform/data/serialize.h"
#include "platform/data/registry.h"

namespace tt {

std::shared_ptr<AudioClip> MgrAudio::LoadClip(const std::string& clipName) {
    std::string error;
    // The cast gives null both for a failed load and for a resource of another type, so callers
    // must check the result.
    auto clip = std::dynamic_pointer_cast<AudioClip>(Resources::TryLoad("Audios/" + clipName, typeid(AudioClip), error));
    if (!clip) LogWarning("There is no this audio clip : " + clipName);
    return clip;
}

GameObject* MgrAudio::Root() {
    // Made again when the previous root has gone with its scene.
    if (!AudioRoot) AudioRoot = GameObject::Create("Audio Root");
    return AudioRoot.get();
}

AudioSource* MgrAudio::Start(AudioSource& source, const std::shared_ptr<AudioClip>& clip, bool loop, float volume,
                             float pitch) {
    source.clip = clip;
    source.loop = loop;
    source.volume = volume;
    source.pitch = pitch;
    source.playOnAwake = false;
    source.Play();
    return &source;
}

// Looks up a usable source and drops a dead entry on the way, so callers can treat null as "not
// tracked".
AudioSource* MgrAudio::Live(std::map<std::string, Ref<AudioSource>>& table, const std::string& clipName) {
    auto it = table.find(clipName);
    if (it == table.end()) return nullptr;
    if (AudioSource* s = it->second.get()) return s;
    table.erase(it);  // its object went with its scene, or was destroyed
    return nullptr;
}

AudioSource* MgrAudio::PlayNamed(const std::string& clipName, bool loop, float volume, float pitch, bool dontDestroy) {
    auto& table = dontDestroy ? m_DontDestroyAudios : m_Audios;
    if (dontDestroy && table.count(clipName)) Log("cunzai");
    if (AudioSource* known = Live(table, clipName)) {
        // A known source keeps the loop, volume and pitch of its first start; the arguments of
        // this call are not applied.
        if (!known->isPlaying()) known->Play();
        return known;
    }
    auto clip = LoadClip(clipName);
    if (!clip) return nullptr;
    GameObject* holder = GameObject::Create("Audio:" + clipName);
    if (dontDestroy)
        DontDestroyOnLoad(holder);
    else
        holder->SetParent(Root(), false);
    AudioSource* source = holder->AddComponent<AudioSource>();
    table[clipName] = source;
    Start(*source, clip, loop, volume, pitch);
    if (!loop) DestroyAudio(clipName, clip->length(), dontDestroy);
    return source;
}

AudioSource* MgrAudio::Play(const std::string& clipName, bool loop, float volume, float pitch) {
    return PlayNamed(clipName, loop, volume, pitch, false);
}

AudioSource* MgrAudio::Play(const std::string& clipName, float volume) { return Play(clipName, false, volume, 1); }

AudioSource* MgrAudio::Play(GameObject* go, const std::string& clipName, bool loop, float volume, float pitch) {
    auto clip = LoadClip(clipName);
    if (!clip) return nullptr;
    if (!go || !go->alive()) {
        LogWarning("MgrAudio: no object to play \"" + clipName + "\" on");
        return nullptr;
    }
    // An existing source on the object is reused, so a new clip takes the place of whatever it was
    // playing.
    AudioSource* source = go->GetComponent<AudioSource>();
    if (!source) source = go->AddComponent<AudioSource>();
    // If the name already has a live source, that one keeps the entry, and Pause and Stop by name
    // go on acting on it.
    if (!Live(m_Audios, clipName)) m_Audios[clipName] = source;
    Start(*source, clip, loop, volume, pitch);
    if (!loop) DestroyAudio(clipName, clip->length(), false);
    return source;
}

AudioSource* MgrAudio::Play(GameObject* go, const std::string& clipName, float volume) {
    return Play(go, clipName, false, volume, 1);
}

// Never entered in a table, so Pause, Stop and IsPlaying by name do not reach it; AnyPlaying does.
AudioSource* MgrAudio::MultPlay(const std::string& clipName, float volume, float pitch) {
    auto clip = LoadClip(clipName);
    if (!clip) return nullptr;
    GameObject* holder = GameObject::Create("Audio:" + clipName);
    holder->SetParent(Root(), false);
    AudioSource* source = Start(*holder->AddComponent<AudioSource>(), clip, false, volume, pitch);
    Destroy(holder, clip->length());
    return source;
}

AudioSource* MgrAudio::RandomPlay(const std::vector<std::string>& clipNames, bool loop) {
    if (clipNames.empty()) {
        LogWarning("MgrAudio: RandomPlay with no clip names");
        return nullptr;
    }
    // The upper bound is exclusive: three names give an index from 0 to 2.
    const std::string& name = clipNames[Random::Range(0, static_cast<int>(clipNames.size()))];
    // A loop goes through Play, so asking again reuses the running one; one-shots may overlap.
    return loop ? Play(name, true, 1, 1) : MultPlay(name, 1, 1);
}

AudioSource* MgrAudio::DontDestroyPlay(const std::string& clipName, bool loop, float volume, float pitch) {
    return PlayNamed(clipName, loop, volume, pitch, true);
}

void MgrAudio::Pause(const std::string& clipName) {
    if (AudioSource* s = Live(m_Audios, clipName)) s->Pause();
}

void MgrAudio::Stop(const std::string& clipName) {
    if (AudioSource* s = Live(m_Audios, clipName)) s->Stop();
}

bool MgrAudio::IsPlaying(const std::string& clipName) const {
    for (auto* table : {&m_Audios, &m_DontDestroyAudios}) {
        auto it = table->find(clipName);
        // Dead entries are skipped, not erased, because this method is const. The first live
        // source found gives the answer, scene sounds before persistent ones.
        if (it != table->end() && it->second) return it->second->isPlaying();
    }
    return false;
}

void MgrAudio::DestroyAudio(const std::string& clipName, float delay, bool dontDestroyAudio) {
    // The entry is looked up again when the delay ends, since Clear or Live may have removed it
    // meanwhile; then there is nothing to do.
    App::MgrTool()->YieldMethod(delay, *this, [this, clipName, dontDestroyAudio] {
        auto& table = dontDestroyAudio ? m_DontDestroyAudios : m_Audios;
        auto it = table.find(clipName);
        if (it == table.end()) return;
        if (AudioSource* s = it->second.get()) {
            // a sound object of ours goes whole; a caller's own object keeps everything but the source
            if (s->gameObject().name().rfind("Audio:", 0) == 0)
                tt::Destroy(&s->gameObject());
            else
                tt::Destroy(s);
        }
        table.erase(it);
    });
}

// Forgets the scene sounds without stopping them; persistent ones stay tracked.
void MgrAudio::Clear() { m_Audios.clear(); }

// Searches the sources themselves instead of the tables, so it also finds sounds started outside
// this manager.
bool MgrAudio::AnyPlaying(const std::string& clipName) {
    for (AudioSource* s : FindObjectsOfType<AudioSource>(true))
        if (s->clip && s->clip->name() == clipName && s->isPlaying()) return true;
    return false;
}

TT_REGISTER_COMPONENT(MgrAudio) {}

}  // namespace tt
