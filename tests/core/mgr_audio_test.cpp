// The audio manager: named sounds and one-shots, their sound objects under "Audio Root", the delayed
// removals through the tool kit, scene switches, persistent sounds, missing clips, the play-script probe.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <string>

#include "app/play_script.h"
#include "core/mgr_audio.h"
#include "core/mgr_tool.h"
#include "platform/core/random.h"
#include "platform/core/scene.h"
#include "support/game_fixture.h"

namespace tt {
namespace {

// Drives the audio manager with short synthetic clips and reads the results back from returned
// sources, live objects under "Audio Root", the mixer's playing count and the log. Two lifetimes
// meet here: a registered name stays in the manager until its removal runs, while the tool kit
// counts down that removal in game time, whatever the source is doing. The tests therefore step
// frames to just before or just after a clip's length. SetUp needs its order: the base fixture
// first, then a clean mixer, a scene to hold the sound objects, and the clips.
class MgrAudioTest : public GameTest {
 protected:
    void SetUp() override {
        GameTest::SetUp();
        AudioMixer::ResetForTests();
        // An empty scene is built for whatever name is asked, so tests can switch to "two" without
        // any scene data.
        SceneManager::SetBuilder([](const std::string& name, std::string&) { return std::make_unique<Scene>(name); },
                                 [](const std::string&) { return true; });
        ASSERT_TRUE(SceneManager::LoadScene("one"));
        // These lengths set the timings below: a removal for "x" is due 0.5 s after its play call,
        // one for "tune" after 0.25 s.
        Clip("x", 0.5f);
        Clip("tune", 0.25f);
    }
    void TearDown() override {
        AudioMixer::ResetForTests();
        GameTest::TearDown();
    }
    // Injects a mono sine at 8000 samples per second under the "Audios/" root, where the manager
    // looks clips up. At 0.5 s that is 4000 samples, so the clip's length is exact and no audio
    // file is needed.
    static void Clip(const std::string& name, float seconds) {
        std::vector<float> s(size_t(seconds * 8000));
        for (size_t i = 0; i < s.size(); ++i) s[i] = float(std::sin(double(i) * 0.3));
        Resources::Inject("Audios/" + name, std::make_shared<AudioClip>(8000, 1, std::move(s)));
    }
    MgrAudio& audio() { return *App::MgrAudio(); }
    // the sound objects of a clip under "Audio Root"
    int Sounds(const std::string& clip) {
        GameObject* root = Find("Audio Root");
        int n = 0;
        // A missing root gives 0 rather than a crash, and objects already destroyed but still
        // listed as children are not counted.
        for (int i = 0; root && i < root->childCount(); ++i)
            n += root->GetChild(i)->alive() && root->GetChild(i)->name() == "Audio:" + clip;
        return n;
    }
};

TEST_F(MgrAudioTest, PlayKeepsOneNamedSoundUntilItsRemovalHasRun) {
    AudioSource* first = audio().Play("x", false, 1, 1);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->gameObject().name(), "Audio:x");
    EXPECT_EQ(first->gameObject().parent(), Find("Audio Root"));
    EXPECT_FALSE(first->playOnAwake);
    Run(0.2f);
    // Asks for volume 0.3 on purpose: the volume still being 1 afterwards shows that the second
    // call's settings were dropped.
    EXPECT_EQ(audio().Play("x", false, 0.3f, 2), first) << "still playing: the same source, not restarted";
    EXPECT_EQ(first->volume, 1.0f) << "an existing source keeps its settings";
    // About 0.2 s have been played by now. A restart would have put the position back near 0.
    EXPECT_GT(first->time(), 0.1f);
    EXPECT_EQ(Sounds("x"), 1);
    EXPECT_TRUE(audio().IsPlaying("x"));
    Run(0.35f);  // the clip has ended and its removal has run
    EXPECT_FALSE(audio().IsPlaying("x"));
    EXPECT_EQ(Sounds("x"), 0);
    // With the old entry gone, the same name must build a new object instead of returning the
    // removed source.
    AudioSource* again = audio().Play("x", 1);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(Sounds("x"), 1);
    EXPECT_TRUE(again->isPlaying());
}

TEST_F(MgrAudioTest, MultPlayOverlapsUnregisteredCopiesThatGoWhenTheClipEnds) {
    // Where Play would return one shared source, each call here adds its own object, so three
    // calls give three playing sources.
    for (int i = 0; i < 3; ++i) ASSERT_NE(audio().MultPlay("x", 1, 1.5f), nullptr);
    EXPECT_EQ(Sounds("x"), 3);
    EXPECT_EQ(AudioMixer::playingCount(), 3);
    EXPECT_FALSE(audio().IsPlaying("x"));
    audio().Stop("x");  // not registered: untouched
    EXPECT_EQ(AudioMixer::playingCount(), 3);
    // 0.55 s is just past the 0.5 s clip, so all three removals are due.
    Run(0.55f);
    EXPECT_EQ(Sounds("x"), 0);
}

TEST_F(MgrAudioTest, AMissingClipWarnsWithItsNameAndMakesNothing) {
    EXPECT_EQ(audio().Play("nope", false, 1, 1), nullptr);
    EXPECT_EQ(audio().MultPlay("nope", 1, 1), nullptr);
    EXPECT_EQ(audio().DontDestroyPlay("nope", true, 1, 1), nullptr);
    // The overload for a caller's object is checked as well: it must find the clip before it adds
    // an AudioSource, or a failed call would leave an idle component on "own".
    GameObject* own = GameObject::Create("own");
    EXPECT_EQ(audio().Play(own, "nope", 1), nullptr);
    EXPECT_EQ(CountLogs("There is no this audio clip : nope"), 4);
    // The root is made only once there is a sound to put under it, so failed calls leave the scene
    // as it was.
    EXPECT_EQ(Find("Audio Root"), nullptr);
    EXPECT_EQ(own->GetComponent<AudioSource>(), nullptr);
    EXPECT_FALSE(audio().IsPlaying("nope"));
    // a resource that is there but is not a clip counts as missing too
    Resources::Inject("Audios/text", std::make_shared<TextAsset>("la la"));
    EXPECT_EQ(audio().Play("text", 1), nullptr);
    EXPECT_EQ(CountLogs("There is no this audio clip : text"), 1);
}

// The removal is timed from the first Play and Stop does not cancel it. The restart comes at 0.2 s
// and would sound until about 0.7 s, but the removal due at 0.5 s takes the object away in the
// middle of it.
TEST_F(MgrAudioTest, StopThenPlayRestartsTheSameSourceAndTheFirstRemovalStillRuns) {
    AudioSource* s = audio().Play("x", false, 1, 1);
    Run(0.1f);
    audio().Stop("x");
    EXPECT_FALSE(audio().IsPlaying("x"));
    EXPECT_EQ(Sounds("x"), 1) << "Stop keeps the entry and the object";
    Run(0.1f);
    EXPECT_EQ(audio().Play("x", false, 1, 1), s);
    EXPECT_TRUE(s->isPlaying());
    Run(0.32f);  // 0.52 s after the first Play, its removal has run though the restart is playing
    EXPECT_EQ(Sounds("x"), 0);
    EXPECT_FALSE(audio().IsPlaying("x"));
}

TEST_F(MgrAudioTest, PauseSilencesANamedSoundAndPlayStartsItAgain) {
    // Looping keeps a timed removal out of this test, so only Pause and Play change the state.
    AudioSource* s = audio().Play("tune", true, 1, 1);
    audio().Pause("tune");
    EXPECT_FALSE(audio().IsPlaying("tune"));
    EXPECT_EQ(audio().Play("tune", true, 1, 1), s);
    EXPECT_TRUE(audio().IsPlaying("tune"));
    // Names without an entry must be accepted quietly, as callers may pause or stop a sound that
    // was not started.
    audio().Pause("unknown");
    audio().Stop("unknown");
}

TEST_F(MgrAudioTest, ALoopEndsWithItsSceneAndStartsAgainInTheNext) {
    ASSERT_NE(audio().Play("tune", true, 1, 1), nullptr);
    // One second is four times the clip's length, so a removal scheduled by mistake would have run
    // by now.
    Run(1);
    EXPECT_TRUE(audio().IsPlaying("tune")) << "a loop is not removed after the clip's length";
    audio().Clear();  // what the level loader does before a switch
    ASSERT_TRUE(SceneManager::LoadScene("two"));
    Frame();
    EXPECT_FALSE(audio().IsPlaying("tune"));
    AudioSource* second = audio().Play("tune", true, 1, 1);
    ASSERT_NE(second, nullptr);
    EXPECT_TRUE(second->isPlaying());
    EXPECT_EQ(Sounds("tune"), 1);
    // The old root went with scene "one". A manager holding on to it would put the new sound under
    // a dead object.
    EXPECT_EQ(Find("Audio Root")->scene(), &SceneManager::GetActiveScene());
}

TEST_F(MgrAudioTest, AnEntryWhoseObjectWasDestroyedCountsAsAbsent) {
    AudioSource* s = audio().Play("tune", true, 1, 1);
    // Destroys the object behind the manager's back, so its entry now refers to something dead.
    // IsPlaying, Stop and Play must each notice that before using the source.
    DestroyImmediate(&s->gameObject());
    EXPECT_FALSE(audio().IsPlaying("tune"));
    audio().Stop("tune");
    AudioSource* fresh = audio().Play("tune", true, 1, 1);
    ASSERT_NE(fresh, nullptr);
    EXPECT_TRUE(fresh->isPlaying());
    // the root itself destroyed: the next sound makes a new one
    DestroyImmediate(Find("Audio Root"));
    ASSERT_NE(audio().MultPlay("x", 1, 1), nullptr);
    EXPECT_EQ(Sounds("x"), 1);
}

// The caller owns the object and the manager owns only the AudioSource it added. When the clip
// ends the component goes and "Bell" stays, unlike sounds under the root, whose whole object is
// removed.
TEST_F(MgrAudioTest, PlayingOnACallersObjectRemovesOnlyTheSource) {
    GameObject* own = GameObject::Create("Bell");
    AudioSource* s = audio().Play(own, "x", false, 0.7f, 1);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(own->GetComponent<AudioSource>(), s);
    EXPECT_EQ(s->volume, 0.7f);
    EXPECT_TRUE(audio().IsPlaying("x"));
    EXPECT_EQ(audio().Play(own, "x", 1), s) << "the object's source is reused";
    Run(0.6f);
    EXPECT_TRUE(own->alive());
    EXPECT_EQ(Find("Bell"), own);
    EXPECT_EQ(own->GetComponent<AudioSource>(), nullptr);
    EXPECT_FALSE(audio().IsPlaying("x"));
    // A null owner is refused with a null result, even though the clip exists.
    EXPECT_EQ(audio().Play(nullptr, "x", 1), nullptr);
}

TEST_F(MgrAudioTest, PersistentSoundsSurviveASceneSwitchAndSayTheyExist) {
    AudioSource* tune = audio().DontDestroyPlay("tune", true, 1, 1);
    ASSERT_NE(tune, nullptr);
    EXPECT_EQ(tune->gameObject().scene(), &SceneManager::PersistentScene());
    EXPECT_EQ(CountLogs("cunzai"), 0);
    // Asking again for a persistent sound that is already there returns the same source and logs
    // once, where the first request logged nothing.
    EXPECT_EQ(audio().DontDestroyPlay("tune", true, 1, 1), tune);
    EXPECT_EQ(CountLogs("cunzai"), 1);
    AudioSource* once = audio().DontDestroyPlay("x", false, 1, 1);
    audio().Clear();
    ASSERT_TRUE(SceneManager::LoadScene("two"));
    // 0.2 s into a 0.5 s clip, so the one-shot must still be audible after the switch. The next
    // 0.4 s take it past its end.
    Run(0.2f);
    EXPECT_TRUE(audio().IsPlaying("tune"));
    EXPECT_TRUE(audio().IsPlaying("x"));
    EXPECT_TRUE(once->isPlaying());
    Run(0.4f);  // the one-shot's removal ran in the new scene (the tool kit was not cleared)
    EXPECT_EQ(Find("Audio:x"), nullptr);
    EXPECT_NE(Find("Audio:tune"), nullptr);
}

// Removals live in the tool kit, not in the audio manager. Once they are cancelled nothing else
// takes the finished sound away: a full second later, twice the clip's length, its object and
// entry are still there.
TEST_F(MgrAudioTest, ClearingTheToolKitCancelsPendingRemovals) {
    AudioSource* s = audio().Play("x", false, 1, 1);
    App::MgrTool()->Clear();
    Run(1);
    EXPECT_NE(Find("Audio:x"), nullptr);
    EXPECT_EQ(audio().Play("x", false, 1, 1), s) << "the entry stays and blocks a second sound";
}

TEST_F(MgrAudioTest, RandomPlayDrawsFromTheNamesAndRefusesNone) {
    // A single name makes the draw certain, so these calls test only the routing: a looping pick
    // is registered under its name, a one-shot is not.
    AudioSource* looped = audio().RandomPlay({"tune"}, true);
    ASSERT_NE(looped, nullptr);
    EXPECT_TRUE(looped->loop);
    EXPECT_TRUE(audio().IsPlaying("tune"));
    AudioSource* once = audio().RandomPlay({"x"}, false);
    ASSERT_NE(once, nullptr);
    EXPECT_FALSE(audio().IsPlaying("x")) << "a one-shot through MultPlay";
    EXPECT_EQ(audio().RandomPlay({}, false), nullptr);
    EXPECT_EQ(CountLogs("RandomPlay with no clip names"), 1);
    // every name of a longer list comes up, the last one too, and nothing else
    Clip("pip", 0.1f);
    // A fixed seed makes the draws repeatable. Sixty draws over three names average 20 each, so
    // asking for more than 5 catches a name that is skipped or nearly so without depending on the
    // exact sequence.
    Random::Seed(5);
    std::map<std::string, int> picked;
    for (int i = 0; i < 60; ++i) {
        AudioSource* s = audio().RandomPlay({"x", "tune", "pip"}, false);
        ASSERT_NE(s, nullptr);
        ++picked[s->gameObject().name()];
    }
    // Must come before the loop below, because picked[name] inserts a missing key and would hide a
    // name that was not drawn.
    EXPECT_EQ(picked.size(), 3u);
    for (const char* name : {"Audio:x", "Audio:tune", "Audio:pip"}) EXPECT_GT(picked[name], 5) << name;
}

TEST_F(MgrAudioTest, ThePlayScriptSeesNamedAndOneShotSounds) {
    audio();  // the manager installs the probe
    PlayRunner runner([] { World::Frame(1.0f / 60); }, 1.0f / 60);
    std::string why;
    EXPECT_FALSE(runner.Holds({"playing", "x"}, why));
    // "x" is unregistered, so IsPlaying would not report it. The probe has to look at the sounding
    // sources as well as the named entries.
    audio().MultPlay("x", 1, 1);
    audio().Play("tune", false, 1, 1);
    EXPECT_TRUE(runner.Holds({"playing", "x"}, why)) << why;
    EXPECT_TRUE(runner.Holds({"playing", "tune"}, why)) << why;
    // 0.3 s lies between the two lengths: "tune" (0.25 s) is over while "x" (0.5 s) still sounds.
    Run(0.3f);
    EXPECT_FALSE(runner.Holds({"playing", "tune"}, why));
    EXPECT_TRUE(runner.Holds({"playing", "x"}, why));
}

}  // namespace
}  // namespace tt
