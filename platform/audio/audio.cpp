/*
 * Decodes WAV bytes into float clips and mixes playing sources into one stereo stream. An
 * AudioSource shares an AudioVoice with the mixer: Play puts the voice in the mixer's list, and
 * Sync copies the source's fields into it, so the device thread reads voices and not components.
 * Voices move on through Mix in the SDL callback while a device is open, and otherwise through
 * Advance from the frame-end hook. The voice list and the voices' contents are touched under the
 * mixer's lock, which is not recursive.
 */
#include "platform/audio/audio.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <mutex>
#include <nlohmann/json.hpp>

#include "platform/host/host.h"
#include "platform/core/log.h"
#include "platform/core/time.h"
#include "platform/core/world.h"
#include "platform/data/registry.h"

namespace tt {

// ============================================================================================ clips

AudioClip::AudioClip(int frequency, int channels, std::vector<float> samples)
    : m_frequency(std::max(1, frequency)), m_channels(std::clamp(channels, 1, 2)), m_samples(std::move(samples)) {
    // Drops samples that do not fill a last frame: 5 stereo samples become 4. The channel count
    // was clamped to 1 or 2 above, so the remainder has a nonzero divisor.
    m_samples.resize(m_samples.size() - m_samples.size() % m_channels);
}

namespace {

// Little-endian read. The casts through uint8_t keep a byte of 0x80 or more from being
// sign-extended. The caller must know that at + 3 lies inside the string.
uint32_t U32(const std::string& b, size_t at) {
    return uint32_t(uint8_t(b[at])) | uint32_t(uint8_t(b[at + 1])) << 8 | uint32_t(uint8_t(b[at + 2])) << 16 |
           uint32_t(uint8_t(b[at + 3])) << 24;
}
uint16_t U16(const std::string& b, size_t at) { return uint16_t(uint8_t(b[at]) | uint8_t(b[at + 1]) << 8); }

float SampleAt(const std::string& b, size_t at, int bits, bool isFloat) {
    if (isFloat) {
        uint32_t u = U32(b, at);
        float f;
        std::memcpy(&f, &u, 4);
        // A NaN or infinity would spread through the sum of all voices, so it becomes silence.
        return std::isfinite(f) ? std::clamp(f, -1.0f, 1.0f) : 0.0f;
    }
    switch (bits) {
        // 8-bit WAV samples are unsigned with silence at 128: byte 0 gives -1, byte 192 gives 0.5.
        case 8: return (uint8_t(b[at]) - 128) / 128.0f;
        case 16: return int16_t(U16(b, at)) / 32768.0f;
        case 24: {
            // The three bytes go into the top of the word so that their sign bit lands in bit 31;
            // the shift back down then extends it. FF FF FF becomes 0xFFFFFF00, which is -256, and
            // then -1.
            int32_t v = int32_t(uint32_t(uint8_t(b[at])) << 8 | uint32_t(uint8_t(b[at + 1])) << 16 |
                                uint32_t(uint8_t(b[at + 2])) << 24);
            return (v >> 8) / 8388608.0f;
        }
        default: return int32_t(U32(b, at)) / 2147483648.0f;
    }
}

}  // namespace

// Checks the header, walks the chunks noting where things are, and decodes only after the format
// has passed its checks. Every failure sets the error and returns null.
std::shared_ptr<AudioClip> AudioClip::FromWav(const std::string& b, std::string& error) {
    if (b.size() < 12 || b.compare(0, 4, "RIFF") != 0 || b.compare(8, 4, "WAVE") != 0) {
        error = "not a RIFF/WAVE file";
        return nullptr;
    }
    // The header's size leaves out its own first 8 bytes. The sum is made in 64 bits so that a
    // size close to 4 GiB cannot wrap round and pass. Bytes after the stated end are ignored.
    if (uint64_t(U32(b, 4)) + 8 > b.size()) {
        error = "the RIFF header says " + std::to_string(U32(b, 4) + 8ull) + " bytes, the file has " +
                std::to_string(b.size());
        return nullptr;
    }
    const size_t end = U32(b, 4) + 8ull;
    int format = 0, channels = 0, bits = 0;
    uint32_t rate = 0;
    size_t dataAt = 0, dataSize = 0;
    bool haveData = false;
    // A chunk needs 8 bytes of id and size; a shorter remainder ends the walk without an error.
    for (size_t at = 12; at + 8 <= end;) {
        std::string id = b.substr(at, 4);
        uint64_t size = U32(b, at + 4);
        if (at + 8 + size > end) {
            error = "chunk '" + id + "' of " + std::to_string(size) + " bytes runs past the end of the file";
            return nullptr;
        }
        if (id == "fmt ") {
            // The fields read below end at offset 16 of the chunk's body, and the sub-format at
            // offset 26, hence the two size checks.
            if (size < 16) {
                error = "the format chunk is too short";
                return nullptr;
            }
            format = U16(b, at + 8);
            channels = U16(b, at + 10);
            rate = U32(b, at + 12);
            bits = U16(b, at + 22);
            if (format == 0xFFFE && size >= 26) format = U16(b, at + 32);  // extensible: the sub-format
        } else if (id == "data") {
            // Only the place is noted, because the data chunk may come before the format chunk. If
            // a chunk is repeated, the last one counts.
            dataAt = at + 8;
            dataSize = size;
            haveData = true;
        }
        // A chunk of 5 bytes moves on by 8 + 5 + 1 = 14.
        at += 8 + size + (size & 1);  // chunks are padded to even sizes
    }
    if (!format) {
        error = "no format chunk";
        return nullptr;
    }
    bool isFloat = format == 3;
    if (!(format == 1 || (isFloat && bits == 32))) {
        error = "unsupported sample format " + std::to_string(format) + " with " + std::to_string(bits) + " bits";
        return nullptr;
    }
    if (bits != 8 && bits != 16 && bits != 24 && bits != 32) {
        error = "unsupported sample size of " + std::to_string(bits) + " bits";
        return nullptr;
    }
    if (channels < 1 || channels > 2) {
        error = std::to_string(channels) + " channels (mono or stereo only)";
        return nullptr;
    }
    if (rate < 1000 || rate > 384000) {
        error = "a sample rate of " + std::to_string(rate) + " Hz";
        return nullptr;
    }
    if (!haveData) {
        error = "no data chunk";
        return nullptr;
    }
    // The checks above keep frameBytes from being zero. For 16-bit stereo a frame is 4 bytes, so
    // 10 data bytes give 2 frames and 4 samples.
    const size_t bytesPerSample = bits / 8, frameBytes = bytesPerSample * channels;
    size_t frames = dataSize / frameBytes;  // a torn last frame is dropped
    std::vector<float> samples(frames * channels);
    for (size_t i = 0; i < samples.size(); ++i) samples[i] = SampleAt(b, dataAt + i * bytesPerSample, bits, isFloat);
    return std::make_shared<AudioClip>(int(rate), channels, std::move(samples));
}

namespace {
// The value is not the point: initialising it runs the registration during static initialisation,
// before main asks for a clip.
const bool kWavLoader = [] {
    Resources::RegisterLoader(typeid(AudioClip), {".wav"},
                              [](const std::string&, const std::string& bytes, std::string& error) {
                                  return std::static_pointer_cast<Asset>(AudioClip::FromWav(bytes, error));
                              });
    return true;
}();
}  // namespace

// ============================================================================================ mixer

struct AudioVoice {
    // Keeps the playing clip alive even when the source's own clip field is changed; the new clip
    // is taken up at the next Play.
    std::shared_ptr<const AudioClip> clip;
    double pos = 0;  // in frames of the clip
    float volume = 1, pitch = 1;
    bool loop = false, playing = false, paused = false;
    bool fresh = false;  // started this frame: the frame's clock does not count for it
};

namespace {

struct MixerState {
    std::mutex lock;
    std::vector<std::shared_ptr<AudioVoice>> voices;
    SDL_AudioDeviceID device = 0;
    bool triedDevice = false, warned = false, devicePaused = false;
    // Nonzero once the frame hook is added. ResetForTests leaves it alone, so the hook is not
    // added a second time.
    int hook = 0;
};
MixerState& M() {
    static MixerState* m = new MixerState;  // never destroyed: the device thread may outlive statics
    return *m;
}

// std::clamp lets a NaN through, so values that are not finite are replaced first.
float Clean(float v, float lo, float hi, float fallback) { return std::isfinite(v) ? std::clamp(v, lo, hi) : fallback; }

// Moves a voice on by `step` clip frames; false when a one-shot has reached its end.
bool Step(AudioVoice& v, double step) {
    const double frames = double(v.clip->frames());
    v.pos += step;
    if (v.pos < frames) return true;
    if (v.loop && frames > 0) {
        // Keeps the overshoot so that a loop stays in time: in a clip of 100 frames, position 99.5
        // plus a step of 1.5 is 101, which wraps to 1. It also copes with a step longer than the
        // whole clip.
        v.pos = std::fmod(v.pos, frames);
        return true;
    }
    v.playing = false;
    v.pos = 0;
    return false;
}

// Adds the voice to what is already in the buffer, reading between clip frames by linear
// interpolation. The caller holds the lock.
void MixVoice(AudioVoice& v, float* out, int frames) {
    const AudioClip& c = *v.clip;
    const int64_t n = c.frames();
    if (n == 0) {
        v.playing = false;
        return;
    }
    const auto& s = c.samples();
    const int ch = c.channels();
    const float vol = Clean(v.volume, 0, 1, 1);
    // Clip frames per output frame: a 22050 Hz clip at pitch 1 steps by 0.5, at pitch 2 by 1.
    const double step = Clean(v.pitch, 0.01f, 8, 1) * c.frequency() / double(AudioMixer::kFrequency);
    for (int i = 0; i < frames; ++i) {
        int64_t i0 = int64_t(v.pos);
        // The frame after the last is the first one for a loop, which joins the ends, and silence
        // (-1) for a one-shot.
        int64_t i1 = i0 + 1 < n ? i0 + 1 : (v.loop ? 0 : -1);
        float t = float(v.pos - double(i0));
        for (int k = 0; k < 2; ++k) {
            // A mono clip has only channel 0, which feeds both outputs.
            int src = std::min(k, ch - 1);
            float a = s[i0 * ch + src], b = i1 >= 0 ? s[i1 * ch + src] : 0.0f;
            out[2 * i + k] += (a + (b - a) * t) * vol;
        }
        if (!Step(v, step)) return;
    }
}

void Warn(const std::string& why) {
    MixerState& m = M();
    if (m.warned) return;
    m.warned = true;
    LogWarning("audio: " + why + "; the game runs silent");
}

// SDL gives the length in bytes, and a stereo float frame takes 8: 8192 bytes are 1024 frames.
void Callback(void*, Uint8* stream, int len) { AudioMixer::Mix(reinterpret_cast<float*>(stream), len / 8); }

// Must be called without the mixer's lock: closing waits for the callback, and the callback waits
// for that lock in Mix.
void CloseDevice() {
    MixerState& m = M();
    if (!m.device) return;
    SDL_CloseAudioDevice(m.device);  // waits for the callback to finish
    m.device = 0;
}

void TryDevice() {
    MixerState& m = M();
    if (m.triedDevice) return;
    // Set before the attempt, so a failure is not tried again at each Play. Every early return
    // leaves the device at 0, which is what puts FrameEnd on the clock.
    m.triedDevice = true;
    // Only a window host has a device; headless runs and tests use the clock.
    if (Host::headless() || !SDL_WasInit(SDL_INIT_VIDEO)) return Warn("no sound device (no window)");
    if (!SDL_WasInit(SDL_INIT_AUDIO) && SDL_InitSubSystem(SDL_INIT_AUDIO) != 0)
        return Warn(std::string("no sound device (") + SDL_GetError() + ")");
    const char* driver = SDL_GetCurrentAudioDriver();
    if (!driver || std::strcmp(driver, "dummy") == 0) return Warn("no sound device (dummy driver)");
    SDL_AudioSpec want{}, have{};
    want.freq = AudioMixer::kFrequency;
    want.format = AUDIO_F32SYS;
    want.channels = 2;
    want.samples = 1024;
    want.callback = Callback;
    // The final 0 allows SDL no changes to the requested format, so Callback can count on 8-byte
    // frames.
    m.device = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);  // SDL converts to what the card takes
    if (!m.device) return Warn(std::string("no sound device (") + SDL_GetError() + ")");
    // SDL opens a device paused; the callback starts only after this.
    SDL_PauseAudioDevice(m.device, 0);
}

void FrameEnd() {
    MixerState& m = M();
    if (m.device && SDL_GetAudioDeviceStatus(m.device) == SDL_AUDIO_STOPPED) {
        CloseDevice();  // unplugged: carry on silent, on the clock
        Warn("the sound device went away");
    }
    if (m.device) {
        // Pausing the device stops the mixing callback, and with it the voices' positions. SDL is
        // called only when the state changes.
        if (Host::paused() != m.devicePaused) {
            m.devicePaused = Host::paused();
            SDL_PauseAudioDevice(m.device, m.devicePaused ? 1 : 0);
        }
        return;
    }
    if (!Host::paused()) AudioMixer::Advance(Time::unscaledDeltaTime());
}

// Erasing a voice that is not listed does nothing, so OnDestroy and the destructor can both call
// this.
void RemoveVoice(const std::shared_ptr<AudioVoice>& v) {
    std::lock_guard g(M().lock);
    std::erase(M().voices, v);
}

}  // namespace

void AudioMixer::Install() {
    MixerState& m = M();
    if (!m.hook) m.hook = World::AddHook(World::Hook::FrameEnd, FrameEnd);
    TryDevice();
}

void AudioMixer::Mix(float* out, int frames) {
    std::fill(out, out + 2 * std::max(0, frames), 0.0f);
    std::lock_guard g(M().lock);
    for (auto& v : M().voices) {
        // The device plays the voice from now on, so if the device is lost later, Advance must not
        // skip a frame for it.
        v->fresh = false;
        if (v->playing && !v->paused && v->clip) MixVoice(*v, out, frames);
    }
    // Limits the finished sum, not the single voices: two at 0.8 add up to 1.6 and come out as 1.
    for (int i = 0; i < 2 * frames; ++i) out[i] = std::clamp(out[i], -1.0f, 1.0f);
}

void AudioMixer::Advance(float seconds) {
    std::lock_guard g(M().lock);
    for (auto& v : M().voices) {
        if (!v->playing || v->paused || !v->clip) continue;
        // The frame's time includes the part before Play was called, so counting it would put a
        // new sound ahead.
        if (v->fresh) {
            v->fresh = false;
            continue;
        }
        // The pitch limits match MixVoice, so a sound lasts as long with or without a device. Half
        // a second at pitch 2 of a 44100 Hz clip is 44100 frames.
        Step(*v, double(seconds) * Clean(v->pitch, 0.01f, 8, 1) * v->clip->frequency());
    }
}

bool AudioMixer::hasDevice() { return M().device != 0; }

int AudioMixer::playingCount() {
    std::lock_guard g(M().lock);
    return int(std::count_if(M().voices.begin(), M().voices.end(),
                             [](auto& v) { return v->playing && !v->paused; }));
}

void AudioMixer::ResetForTests() {
    CloseDevice();
    MixerState& m = M();
    std::lock_guard g(m.lock);
    // The sources still hold these voices, so they are stopped as well as dropped; otherwise
    // isPlaying would stay true.
    for (auto& v : m.voices) v->playing = false;
    m.voices.clear();
    // Lets the next Play try the device again.
    m.triedDevice = m.devicePaused = false;
}

// ============================================================================================ sources

AudioSource::AudioSource() : m_voice(std::make_shared<AudioVoice>()) {}
// The mixer's list shares ownership, so without this the sound would go on after its source is
// gone.
AudioSource::~AudioSource() { RemoveVoice(m_voice); }

// Runs at each enabling, so a source that is switched off and on starts its clip again from the
// beginning.
void AudioSource::OnEnable() {
    if (playOnAwake && clip) Play();
}
void AudioSource::OnLateUpdate() { Sync(); }
void AudioSource::OnDisable() { Stop(); }
void AudioSource::OnDestroy() { RemoveVoice(m_voice); }

// Const because it changes the shared voice and not the source.
void AudioSource::Sync() const {
    std::lock_guard g(M().lock);
    m_voice->loop = loop;
    m_voice->volume = volume;
    m_voice->pitch = pitch;
}

void AudioSource::Play() {
    if (!clip) return;
    AudioMixer::Install();
    {
        std::lock_guard g(M().lock);
        AudioVoice& v = *m_voice;
        v.clip = clip;
        v.pos = 0;
        v.playing = true;
        v.paused = false;
        v.fresh = true;
        auto& voices = M().voices;
        // A stopped voice stays in the list, so a second Play must find it there; listed twice it
        // would be mixed twice and run at double speed.
        if (std::find(voices.begin(), voices.end(), m_voice) == voices.end()) voices.push_back(m_voice);
    }
    // Takes the lock itself, so the block above has to release it first. Calling it here applies
    // the current volume, pitch and loop without waiting for the late update.
    Sync();
}

void AudioSource::Pause() {
    std::lock_guard g(M().lock);
    // A source that is not playing takes no paused flag.
    if (m_voice->playing) m_voice->paused = true;
}

void AudioSource::UnPause() {
    std::lock_guard g(M().lock);
    m_voice->paused = false;
}

void AudioSource::Stop() {
    std::lock_guard g(M().lock);
    m_voice->playing = m_voice->paused = false;
    m_voice->pos = 0;
}

bool AudioSource::isPlaying() const {
    std::lock_guard g(M().lock);
    return m_voice->playing && !m_voice->paused;
}

// Counts clip time, whatever the pitch: frame 22050 of a 44100 Hz clip is 0.5. Reads 0 before the
// first Play, when the voice has no clip.
float AudioSource::time() const {
    std::lock_guard g(M().lock);
    return m_voice->clip ? float(m_voice->pos / m_voice->clip->frequency()) : 0.0f;
}

// Has no effect before the first Play, and Play rewinds, so call it after Play.
void AudioSource::SetTime(float seconds) {
    std::lock_guard g(M().lock);
    if (!m_voice->clip || !std::isfinite(seconds)) return;
    // Stops at the last frame: 5 seconds into a 1-second clip at 44100 Hz gives 44099. For an
    // empty clip the inner max keeps the upper bound at 0, not -1.
    m_voice->pos = std::clamp(double(seconds) * m_voice->clip->frequency(), 0.0,
                              std::max(0.0, double(m_voice->clip->frames()) - 1));
}

TT_REGISTER_COMPONENT(AudioSource) {
    t.Field("clip", &AudioSource::clip);
    t.Field("loop", &AudioSource::loop);
    t.Field("volume", &AudioSource::volume);
    t.Field("pitch", &AudioSource::pitch);
    t.Field("playOnAwake", &AudioSource::playOnAwake);
}

// ========================================================================================= clip names

bool Codec<ClipName>::Read(const nlohmann::json& in, ClipName& out, ReadContext& ctx) {
    std::string name;
    if (!Codec<std::string>::Read(in, name, ctx)) return false;
    // An empty name skips the lookup. The output is written only after this check, so a refused
    // name leaves it unchanged.
    if (!name.empty() && !Resources::Exists("Audios/" + name)) {
        ctx.Fail("no sound called \"" + name + "\" (no Audios/" + name + " among the resources)");
        return false;
    }
    out = ClipName(std::move(name));
    return true;
}

void Codec<ClipName>::Write(const ClipName& value, WriteContext& ctx, nlohmann::json& out) {
    Codec<std::string>::Write(value, ctx, out);
}

}  // namespace tt
