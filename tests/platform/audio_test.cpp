// Sound: reading WAV files, the mixer's output (pitch, volume, loop), the clock that runs sources when
// there is no device, the pause while the window is away, the cooked clips and sound names in scene data.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <fstream>

#include "platform/fixtures/data_dir.h"
#include "platform/audio/audio.h"
#include "platform/host/host.h"
#include "platform/core/time.h"
#include "platform/core/world.h"
#include "platform/data/registry.h"

namespace tt {
namespace {

// Tests call AudioMixer::Mix themselves and turn the samples it returns into numbers, a peak and a
// count of zero crossings, so what a listener would hear can be compared with an expected value.
// Clips are sines made in memory, WAV bytes put together from chunks, or files loaded through
// Resources. The world, the mixer and the host's pause are static state shared by the tests, so
// the fixture resets them around each of its tests. A source moves on either through a mix or,
// with no device, through World::Run, and a test relies on one of the two.
constexpr double kPi = 3.14159265358979323846;

// A sine of `hz` lasting `seconds`, mono, at `rate`.
std::shared_ptr<AudioClip> Sine(float hz, float seconds, int rate = 22050) {
    // A fraction of a sample is cut off. At the default rate a 441 Hz sine takes 50 samples per
    // cycle, and 0.1 s gives 2205 samples, which is 44.1 cycles and so does not end on a whole
    // one.
    std::vector<float> s(size_t(seconds * rate));
    // The amplitude of 0.5 is what the peak checks count on: one source at full volume peaks near
    // 0.5, and two in phase just reach the limit of 1.
    for (size_t i = 0; i < s.size(); ++i) s[i] = 0.5f * float(std::sin(2 * kPi * hz * double(i) / rate));
    return std::make_shared<AudioClip>(rate, 1, std::move(s));
}

// How often the left channel crosses zero upwards per second.
double Frequency(const std::vector<float>& stereo) {
    // Only a step from below zero to zero or above counts, so silence gives 0 and a sine that
    // starts at zero does not count its start. Over 0.2 s one crossing is worth 5 Hz: 220.5 Hz
    // makes 44.1 cycles, 44 are counted, and the result is 220. The buffer must not be empty, as
    // its length is the divisor.
    int ups = 0;
    for (size_t i = 2; i < stereo.size(); i += 2) ups += stereo[i - 2] < 0 && stereo[i] >= 0;
    return ups * double(AudioMixer::kFrequency) / double(stereo.size() / 2);
}
// The range is in floats, not frames, and takes in both channels. A range that is empty or starts
// past the end gives 0, which looks the same as silence, so a check for silence needs a start
// inside the buffer.
float Peak(const std::vector<float>& v, size_t from = 0, size_t to = SIZE_MAX) {
    float p = 0;
    for (size_t i = from; i < std::min(to, v.size()); ++i) p = std::max(p, std::abs(v[i]));
    return p;
}
// A mix moves the playing sources on, so calls made one after another hear successive stretches of
// the same sound. This is how the tests let time pass without a world frame.
std::vector<float> MixFor(float seconds) {
    std::vector<float> out(2 * size_t(seconds * AudioMixer::kFrequency));
    // Mix counts in frames while the vector holds two floats per frame, hence the halving.
    AudioMixer::Mix(out.data(), int(out.size() / 2));
    return out;
}

// --- WAV files built byte by byte
void Le(std::string& b, uint32_t v, int bytes) {
    // Lowest byte first, as WAV wants it: 8000 is 0x1F40 and comes out as 40 1F. At most 4 bytes
    // may be asked for, since shifting a 32-bit value by 32 is undefined.
    for (int i = 0; i < bytes; ++i) b += char((v >> (8 * i)) & 0xFF);
}
// The id has to be four characters long, which is why the format chunk's id ends in a space.
std::string Chunk(const std::string& id, const std::string& body) {
    std::string c = id;
    Le(c, uint32_t(body.size()), 4);
    // The padding byte keeps the next chunk on an even offset but is not in the size field. "abc"
    // is written with size 3 and takes up 4 bytes, so a reader that steps by the size alone would
    // miss the following chunk by one.
    return c + body + (body.size() % 2 ? std::string(1, '\0') : "");
}
std::string Fmt(int format, int channels, int rate, int bits) {
    std::string f;
    // Format 1 is integer PCM and 3 is float. The last field here is bytes per second: 44100 Hz, 2
    // channels and 32 bits give 352800, with 8 bytes per frame in the field after it.
    Le(f, format, 2), Le(f, channels, 2), Le(f, rate, 4), Le(f, rate * channels * bits / 8, 4);
    Le(f, channels * bits / 8, 2), Le(f, bits, 2);
    return Chunk("fmt ", f);
}
std::string Riff(const std::string& chunks) {
    std::string b = "RIFF";
    // The size covers "WAVE" and the chunks but not the 8 bytes before them. With a 24-byte format
    // chunk and a 12-byte data chunk it is 40 in a file of 48 bytes.
    Le(b, uint32_t(4 + chunks.size()), 4);
    return b + "WAVE" + chunks;
}
std::string Pcm16(std::initializer_list<int> values) {
    std::string d;
    // Going through int16_t and then uint16_t keeps the two's complement bits without filling the
    // upper half of the argument: -32768 becomes 0x8000, written as 00 80.
    for (int v : values) Le(d, uint16_t(int16_t(v)), 2);
    return d;
}

class AudioTest : public ::testing::Test {
 protected:
    void SetUp() override {
        World::Reset();
        AudioMixer::ResetForTests();
    }
    void TearDown() override {
        // A test may end while the host is still paused, and since that state outlives the fixture
        // the next test's clock would stand still.
        Host::SetPaused(false);
        World::Reset();
        AudioMixer::ResetForTests();
    }
    // The world owns the new object, so the pointer is good only until the object is destroyed or
    // the world is reset.
    AudioSource* Source(std::shared_ptr<AudioClip> clip, float pitch = 1, bool loop = false, float volume = 1) {
        auto* s = GameObject::Create("speaker")->AddComponent<AudioSource>();
        s->clip = std::move(clip);
        s->pitch = pitch;
        s->loop = loop;
        s->volume = volume;
        // Play has to be called here because the source was added to an active object before it
        // had a clip. Coming after the fields, it lets the first mix use the pitch, loop and
        // volume given.
        s->Play();
        return s;
    }
};

TEST_F(AudioTest, WavFilesAreReadOrRefusedWithTheReason) {
    float f = 0.5f;
    uint32_t fbits;
    // Copies the bit pattern of the float, because Le writes integers and a plain conversion would
    // turn 0.5 into 0.
    std::memcpy(&fbits, &f, 4);
    std::string floatStereo;
    Le(floatStereo, fbits, 4), Le(floatStereo, fbits, 4);
    std::string badRiff = Riff(Fmt(1, 1, 8000, 16) + Chunk("data", Pcm16({1, 2})));
    // Byte 4 is the lowest byte of the RIFF size, so 40 becomes 127 in a file of 48 bytes.
    badRiff[4] = char(0x7F);  // says far more bytes than there are
    std::string longData = Riff(Fmt(1, 1, 8000, 16) + Chunk("data", Pcm16({1, 2})));
    // The file ends with the data chunk's 4 size bytes and 4 bytes of samples, so 8 from the end
    // is the lowest size byte: 4 becomes 64. Changing the number of samples would move this spot.
    longData[longData.size() - 8] = char(0x40);  // the data chunk's size runs past the end

    // The accepted rows are chosen to begin at 0.5: 16384 / 32768 for 16 bits, and (0xC0 - 128) /
    // 128 = 64 / 128 for 8 bits, where 128 is the zero line. In the torn row a stereo frame takes
    // 4 bytes and the body has 6, so one frame is kept and 2 bytes are left over.
    struct Case {
        const char* what;
        std::string bytes;
        int frames, channels;  // frames < 0: refused
        float first;
        const char* error;
    } cases[] = {
        {"16-bit mono", Riff(Fmt(1, 1, 8000, 16) + Chunk("data", Pcm16({16384, -32768, 0}))), 3, 1, 0.5f, ""},
        {"8-bit mono", Riff(Fmt(1, 1, 8000, 8) + Chunk("data", std::string("\xC0\x80\x40", 3))), 3, 1, 0.5f, ""},
        {"float stereo", Riff(Fmt(3, 2, 44100, 32) + Chunk("data", floatStereo)), 1, 2, 0.5f, ""},
        {"odd chunk before the data is padded",
         Riff(Fmt(1, 1, 8000, 16) + Chunk("LIST", "abc") + Chunk("data", Pcm16({16384}))), 1, 1, 0.5f, ""},
        {"a torn last frame is dropped", Riff(Fmt(1, 2, 8000, 16) + Chunk("data", Pcm16({16384, 0, 5}))), 1, 2,
         0.5f, ""},
        {"not a wave", "hello there, not a wave file at all", -1, 0, 0, "not a RIFF/WAVE"},
        {"RIFF size past the end", badRiff, -1, 0, 0, "the RIFF header says"},
        {"data chunk past the end", longData, -1, 0, 0, "runs past the end"},
        {"no data", Riff(Fmt(1, 1, 8000, 16)), -1, 0, 0, "no data chunk"},
        {"no format", Riff(Chunk("data", Pcm16({1}))), -1, 0, 0, "no format chunk"},
        {"three channels", Riff(Fmt(1, 3, 8000, 16) + Chunk("data", Pcm16({1, 2, 3}))), -1, 0, 0, "3 channels"},
        {"compressed", Riff(Fmt(2, 1, 8000, 4) + Chunk("data", Pcm16({1}))), -1, 0, 0, "unsupported sample format"},
        {"zero rate", Riff(Fmt(1, 1, 0, 16) + Chunk("data", Pcm16({1}))), -1, 0, 0, "sample rate"},
    };
    for (auto& c : cases) {
        std::string error;
        auto clip = AudioClip::FromWav(c.bytes, error);
        if (c.frames < 0) {
            EXPECT_EQ(clip, nullptr) << c.what;
            // Only a part of the message is compared, so the wording around it can change. The
            // fragment still tells that the file was refused for the intended reason and not for
            // some other one.
            EXPECT_NE(error.find(c.error), std::string::npos) << c.what << ": " << error;
            continue;
        }
        ASSERT_NE(clip, nullptr) << c.what << ": " << error;
        EXPECT_EQ(clip->frames(), c.frames) << c.what;
        EXPECT_EQ(clip->channels(), c.channels) << c.what;
        EXPECT_NEAR(clip->samples()[0], c.first, 0.01f) << c.what;
    }
}

TEST_F(AudioTest, PitchChangesSpeedAndToneOfTheMixedOutput) {
    struct Case {
        float pitch;
        double hz;
    } cases[] = {{1, 441}, {2, 882}, {0.5f, 220.5}, {4, 1764}};
    for (auto& c : cases) {
        // With the destroy at the end of the loop this leaves one source in the mix; a second tone
        // would spoil the crossing count.
        AudioMixer::ResetForTests();
        AudioSource* s = Source(Sine(441, 2), c.pitch);
        auto out = MixFor(0.2f);
        EXPECT_NEAR(Frequency(out), c.hz, c.hz * 0.03) << "pitch " << c.pitch;
        // The source's time is a position in the clip, so it runs with the pitch: 0.2 s at pitch 4
        // is 0.8 s, still well inside the 2 s clip.
        EXPECT_NEAR(s->time(), 0.2f * c.pitch, 0.01f) << "pitch " << c.pitch;
        DestroyImmediate(&s->gameObject());
    }
    // a 1 s clip at pitch 2 is over after half a second: the second half of the mix is silent
    Source(Sine(441, 1), 2);
    auto out = MixFor(1);
    // The margins, 1000 frames before the middle and 50 after it, keep the exact frame where the
    // clip ends out of both checks.
    EXPECT_GT(Peak(out, 0, out.size() / 2 - 2000), 0.4f);
    EXPECT_EQ(Peak(out, out.size() / 2 + 100), 0.0f);
}

TEST_F(AudioTest, VolumeScalesAndSourcesAdd) {
    AudioSource* a = Source(Sine(441, 1), 1, false, 0.5f);
    EXPECT_NEAR(Peak(MixFor(0.1f)), 0.25f, 0.01f);
    a->volume = 7;  // clamped to 1 when mixed
    // No world frame runs in this test, so the per-frame step is called by hand to bring the new
    // volume to the mixer.
    a->OnLateUpdate();
    EXPECT_NEAR(Peak(MixFor(0.1f)), 0.5f, 0.01f);
    Source(Sine(441, 1));  // the same wave again, in phase after the same time: twice as loud
    // The first source has already played 0.2 s, or 88.2 cycles. Left there it would be a fifth of
    // a cycle away from the new one, and the sum would peak near 0.81 and miss the 0.9 below.
    a->SetTime(0);
    auto out = MixFor(0.1f);
    EXPECT_GT(Peak(out), 0.9f);
    EXPECT_LE(Peak(out), 1.0f);  // the sum is clamped, never wraps
}

TEST_F(AudioTest, ALoopPlaysOnAndAOneShotEnds) {
    AudioSource* loop = Source(Sine(441, 0.1f), 1, true);
    AudioSource* once = Source(Sine(882, 0.1f));
    auto out = MixFor(1);
    EXPECT_TRUE(loop->isPlaying());
    EXPECT_FALSE(once->isPlaying());
    EXPECT_EQ(once->time(), 0.0f);
    EXPECT_GT(Peak(out, out.size() - 2000), 0.4f);  // the loop is still heard at the end
    // Only the second half is measured, when the 882 Hz source has long ended. A pass of the loop
    // holds 44.1 cycles and yields 44 crossings per 0.1 s, so about 440 is read; the tolerance
    // covers the jump in phase at the seam.
    EXPECT_NEAR(Frequency(std::vector<float>(out.begin() + out.size() / 2, out.end())), 441, 15);
    loop->Stop();
    EXPECT_EQ(Peak(MixFor(0.1f)), 0.0f);
}

TEST_F(AudioTest, PauseStopAndDestroyControlWhatIsHeard) {
    AudioSource* s = Source(Sine(441, 1));
    MixFor(0.25f);
    s->Pause();
    EXPECT_FALSE(s->isPlaying());
    // This mix also lets 0.1 s go by during the pause; the time check after UnPause would read
    // 0.35 if a paused source still moved.
    EXPECT_EQ(Peak(MixFor(0.1f)), 0.0f);
    s->UnPause();
    EXPECT_TRUE(s->isPlaying());
    EXPECT_NEAR(s->time(), 0.25f, 0.01f);  // resumes where it was
    s->Play();
    EXPECT_EQ(s->time(), 0.0f);  // Play starts over
    s->gameObject().SetActive(false);  // a source on an inactive object is silent
    EXPECT_FALSE(s->isPlaying());
    s->gameObject().SetActive(true);
    s->Play();
    DestroyImmediate(&s->gameObject());
    // The count shows that the mixer has let go of the destroyed source, which silence alone would
    // not prove.
    EXPECT_EQ(AudioMixer::playingCount(), 0);
    EXPECT_EQ(Peak(MixFor(0.1f)), 0.0f);
}

TEST_F(AudioTest, WithoutADeviceSourcesRunOnTheUnscaledClockAndStopWhileThePauseLasts) {
    AudioMixer::Install();
    // With a device the sources would not run on the world's clock, and the times below would mean
    // nothing.
    ASSERT_FALSE(AudioMixer::hasDevice());
    AudioSource* normal = Source(Sine(441, 0.5f));
    AudioSource* fast = Source(Sine(441, 0.5f), 2);
    const float frame = 1.0f / 60;  // the frame a sound starts in does not count for it
    World::Run(0.2f);
    EXPECT_TRUE(normal->isPlaying());
    // The tolerance is smaller than a frame of about 0.0167 s, so being off by a single frame
    // fails.
    EXPECT_NEAR(normal->time(), 0.2f - frame, 0.005f);
    World::Run(0.1f);
    EXPECT_FALSE(fast->isPlaying()) << "pitch 2 ends a 0.5 s clip after 0.25 s";
    Time::SetTimeScale(0);  // game time frozen: sound goes on
    World::Run(0.1f);
    EXPECT_NEAR(normal->time(), 0.4f - frame, 0.005f);
    // Put back before the pause, so that the next stretch tests the pause alone.
    Time::SetTimeScale(1);
    Host::SetPaused(true);  // the window lost focus
    // About 0.117 s of the clip is left, far less than this second, so a source still playing
    // afterwards proves that its clock stood still.
    World::Run(1);
    EXPECT_TRUE(normal->isPlaying());
    EXPECT_NEAR(normal->time(), 0.4f - frame, 0.005f);
    Host::SetPaused(false);
    World::Run(0.15f);
    EXPECT_FALSE(normal->isPlaying());
}

TEST_F(AudioTest, PlayOnAwakeStartsASourceWhenItIsEnabled) {
    GameObject* o = GameObject::Create("radio");
    // The object is switched off before the source is added, so the source is first enabled when
    // it already has its clip.
    o->SetActive(false);
    auto* s = o->AddComponent<AudioSource>();
    s->clip = Sine(441, 1);
    o->SetActive(true);
    EXPECT_TRUE(s->isPlaying());
    s->Stop();
    s->playOnAwake = false;
    o->SetActive(false);
    o->SetActive(true);
    EXPECT_FALSE(s->isPlaying());
}

// The game's own clips, as cooked at build time.
class CookedClipTest : public AudioTest {
 protected:
    void SetUp() override {
        AudioTest::SetUp();
        // Clearing comes first, so that a clip loaded from another directory by an earlier test is
        // not handed out here.
        Resources::Clear();
        Resources::SetDataDirs(TT_SOURCE_DATA_DIR, TT_BUILD_DATA_DIR);
    }
};

TEST_F(CookedClipTest, EveryClipTheGameNamesIsThereWithASensibleLength) {
    const char* names[] = {
        "a01", "a02", "aou_1", "aou_2", "aou_3", "award-01", "award-02", "award-03", "award-04", "award-05",
        "ballon_break", "balloon_fly", "big-lights", "big_bubble_pop", "brambly_aha", "brambly_end",
        "brambly_idea", "brambly_new_brand", "brambly_water", "bridge_change", "bridge_hit", "button_confirm",
        "button_press", "car_falldown_hit", "car_horn_1", "car_horn_3", "car_horn_4", "car_horn_7",
        "cartoon-lobster-hiss", "chime_shine_1", "chime_shine_2", "chime_shine_3", "click_touch_cartoon",
        "close-1", "coin_magic", "digger_brakes", "digger_hit", "end_cheers", "engin_rev_1", "engin_rev_2",
        "engine_loop_car", "engine_loop_high", "engine_start", "engine_start_1", "engine_start_2",
        "engine_start_car", "engine_stop", "er_2", "eye_blink", "factory_conveyor2", "gas_release",
        "gears_rotate", "heheng_2", "hit_1", "hit_2", "index_play_horn", "item_click_1", "item_click_2",
        "item_click_3", "item_click_4", "item_collect_1", "item_jump", "logo_car_in", "logo_changetire_1",
        "loop2_tamsel", "loop6_tamsel", "m_aha_1", "m_aha_2", "m_aha_3", "m_aha_4", "machine_cartoon_bridge",
        "machine_come", "machine_loop", "machine_move", "machine_move_end", "machine_move_loop", "machine_over",
        "machine_rollers_loop", "machine_start", "machine_suck", "machine_up", "machine_wheels_up",
        "magnet_move", "male_oh_1", "male_oh_2", "male_oh_3", "male_oh_4", "male_oh_5", "male_oh_6",
        "metal_close", "monster_1", "monster_2", "monster_3", "monster_4", "move_up", "oil_water_bubble_1",
        "oil_water_bubble_2", "oil_water_bubble_3", "open_mouth_1", "open_mouth_2", "open_mouth_3",
        "paiting_comein", "paiting_loop", "pottery-hit", "pottery_breaking", "release_air",
        "robot-arm-move-2", "robot-hand-move-1", "rock_hit", "rotate_down", "rotate_up", "sluices_close",
        "small_win_1", "snoring_kids_loop", "spring_boing", "spring_hit", "submarine_sonar", "sucker_1",
        "sucker_2", "tone_ding", "touch_blinking", "touch_press", "touch_robot_arm", "truck_off", "ufo_come",
        "ufo_loop", "ufo_out", "water_grow_loop", "welding_short", "wing_flaps", "wood-crate-open"};
    for (const char* name : names) {
        auto clip = Resources::Load<AudioClip>(std::string("Audios/") + name);
        // A missing clip ends the test at once, which is why the length checks after the loop can
        // use their clips without testing for null: those three names are in this list too.
        ASSERT_NE(clip, nullptr) << name;
        EXPECT_GT(clip->length(), 0.05f) << name;
        EXPECT_LT(clip->length(), 10.0f) << name;
        EXPECT_GT(Peak(clip->samples()), 0.3f) << name << " is (nearly) silent";
    }
    // the two tunes are long enough to be tunes; "gears_rotate" fills the 3 s its bridge waits
    EXPECT_GE(Resources::Load<AudioClip>("Audios/loop2_tamsel")->length(), 6.0f);
    EXPECT_GE(Resources::Load<AudioClip>("Audios/loop6_tamsel")->length(), 6.0f);
    EXPECT_NEAR(Resources::Load<AudioClip>("Audios/gears_rotate")->length(), 3.0f, 0.01f);
}

TEST_F(CookedClipTest, LoopsJoinWithoutAClick) {
    for (const char* name : {"engine_loop_high", "engine_loop_car", "machine_move_loop", "machine_loop",
                             "machine_rollers_loop", "factory_conveyor2", "paiting_loop", "ufo_loop",
                             "water_grow_loop", "snoring_kids_loop", "loop2_tamsel", "loop6_tamsel"}) {
        auto clip = Resources::Load<AudioClip>(std::string("Audios/") + name);
        ASSERT_NE(clip, nullptr) << name;
        const auto& s = clip->samples();
        // the step across the seam is no bigger than the steps the clip takes anyway
        float seam = std::abs(s.front() - s.back()), largest = 0;
        // Neighbours in the array are taken as neighbours in time, which holds for mono clips
        // only; in interleaved stereo they would be the two channels of one frame.
        for (size_t i = 1; i < s.size(); ++i) largest = std::max(largest, std::abs(s[i] - s[i - 1]));
        EXPECT_LE(seam, largest) << name;
        // A clip with one big step of its own would let an equally big seam through the check
        // above, so the seam has a fixed limit as well.
        EXPECT_LT(seam, 0.25f) << name;
    }
}

// A component with a sound named in scene data.
struct ClipUser : Component {
    TT_COMPONENT(ClipUser)
    ClipName sound;
    // Faults in a list give the item's index counted from 0, so "gone" in second place is reported
    // as item 1.
    std::vector<ClipName> more;
};

TEST(ClipName, ASceneNamingAMissingSoundIsRefusedWithFileObjectAndField) {
    TempDataDir dir("clipname");
    TempDataDir::WriteAt(dir.cooked(), "resources/Audios/here.wav", Riff(Fmt(1, 1, 8000, 16) + Chunk("data", Pcm16({1}))));
    // An empty name is accepted and means no sound, while a name without a file, or a value that
    // is not a string, is a fault.
    struct Case {
        const char* fields;
        const char* fault;  // empty: loads
    } cases[] = {
        {R"("sound": "here", "more": ["here"])", ""},
        {R"("sound": "")", ""},
        {R"("sound": "lost")", "object 'Horn', component 'ClipUser', field 'sound': no sound called \"lost\""},
        {R"("more": ["here", "gone"])", "field 'more', item 1: no sound called \"gone\""},
        {R"("sound": 3)", "field 'sound': expected a string"},
    };
    for (const Case& c : cases) {
        std::string text = std::string(R"({"objects": [{"name": "Horn", "components": [{"type": "ClipUser", )") +
                           c.fields + "}]}]}";
        // The path is only a label for the messages; the scene is built from the text and no such
        // file is needed.
        auto result = LoadSceneFromString(text, "data/scenes/s.json", "s");
        std::string all;
        for (auto& f : result.faults) all += f + "\n";
        if (!*c.fault) {
            EXPECT_TRUE(result.faults.empty()) << c.fields << ": " << all;
        } else {
            ASSERT_EQ(result.scene, nullptr) << c.fields;
            EXPECT_NE(all.find(std::string("data/scenes/s.json: ") ), std::string::npos) << all;
            EXPECT_NE(all.find(c.fault), std::string::npos) << c.fields << ": " << all;
        }
    }
    // The temporary directory goes away with this test, so later lookups are pointed back to the
    // real data.
    Resources::SetDataDirs(TT_SOURCE_DATA_DIR, TT_BUILD_DATA_DIR);
}

}  // namespace

TT_REGISTER_COMPONENT(ClipUser) {
    // These strings are the keys used in scene JSON and also the field names quoted in faults, so
    // renaming one changes the messages expected above.
    t.Field("sound", &ClipUser::sound);
    t.Field("more", &ClipUser::more);
}

}  // namespace tt
