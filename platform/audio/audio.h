#pragma once
// Sound: clips, sources and the mixer that plays them.
//
// The mixer is our own, run in SDL's audio callback: every playing source is resampled by its pitch
// (a higher pitch plays faster and higher, like a tape), scaled by its volume and summed into one
// stereo stream at 44.1 kHz. With no device (headless, SDL_AUDIODRIVER=dummy, a device that cannot be
// opened or that goes away) the game runs silent after one warning, and the sources advance on the
// unscaled clock at the end of every frame, so "is it still playing" reads the same either way. While
// the host is paused (focus lost, minimised) nothing advances and nothing is heard.
//
// Main thread only, except the mixing itself, which the device thread does under the mixer's lock.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/object.h"
#include "platform/data/resources.h"
#include "platform/data/serialize.h"

namespace tt {

// A decoded sound: float samples, interleaved when stereo. Loaded from ".wav" files ("Audios/NAME").
class AudioClip : public Asset {
 public:
    AudioClip(int frequency, int channels, std::vector<float> samples);
    // Parses a RIFF/WAVE file (PCM 8/16/24/32 bit or 32-bit float, mono or stereo); null with `error`
    // on anything malformed, including a length in a header that runs past the end of the file.
    static std::shared_ptr<AudioClip> FromWav(const std::string& bytes, std::string& error);

    float length() const { return frames() / static_cast<float>(m_frequency); }  // seconds at pitch 1
    int frequency() const { return m_frequency; }
    int channels() const { return m_channels; }
    int64_t frames() const { return static_cast<int64_t>(m_samples.size()) / m_channels; }
    const std::vector<float>& samples() const { return m_samples; }

 private:
    int m_frequency;
    int m_channels;
    std::vector<float> m_samples;
};

struct AudioVoice;

// Plays one clip at a time. Field changes (volume, pitch, loop) are heard from the next frame on.
class AudioSource : public Component {
    TT_COMPONENT(AudioSource)
 public:
    std::shared_ptr<AudioClip> clip;
    bool loop = false;
    float volume = 1;       // 0..1, clamped when mixed
    float pitch = 1;        // 1 = normal speed; the game uses 0.3 .. 4 (clamped to 0.01 .. 8 when mixed)
    bool playOnAwake = true;  // play when enabled, if a clip is set

    AudioSource();
    ~AudioSource() override;
    void OnEnable() override;
    void OnLateUpdate() override;
    void OnDisable() override;
    void OnDestroy() override;

    // From the start of the clip (also after Pause); nothing without a clip.
    void Play();
    void Pause();
    void UnPause();
    void Stop();  // back to the start
    bool isPlaying() const;
    // The playing position in seconds of the clip.
    float time() const;
    void SetTime(float seconds);

 private:
    void Sync() const;
    std::shared_ptr<AudioVoice> m_voice;
};

class AudioMixer {
 public:
    static constexpr int kFrequency = 44100;  // the output stream: stereo float at this rate

    // Opens the device on first use (only when a window host runs) and hooks the mixer into the frame.
    // Idempotent; sources call it themselves.
    static void Install();
    // Mixes `frames` stereo frames of every playing source into `out` (overwritten) and advances them.
    // The device callback calls it; tests call it to hear what a device would play.
    static void Mix(float* out, int frames);
    // Advances every playing source by `seconds` without output (the clock when there is no device).
    static void Advance(float seconds);
    static bool hasDevice();
    // Playing sources right now (not paused).
    static int playingCount();
    // Closes the device and forgets every voice (tests; sources stay valid and silent).
    static void ResetForTests();
};

// The name of a sound clip ("button_press" is the resource "Audios/button_press") in a field of scene
// data. Loading refuses a name that has no clip, naming the file, object and field, so a sound that a
// scene names is checked as strictly as a picture it names. Empty means no sound.
struct ClipName : std::string {
    using std::string::string;
    ClipName(std::string name) : std::string(std::move(name)) {}
};
template <>
struct Codec<ClipName> {
    static bool Read(const nlohmann::json& in, ClipName& out, ReadContext& ctx);
    static void Write(const ClipName& value, WriteContext& ctx, nlohmann::json& out);
    static std::string Text(const ClipName& value) { return value; }
};

}  // namespace tt
