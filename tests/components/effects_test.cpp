// The small effect components: sounds from animation events only while seen, an animator that runs
// while seen, a skeleton that livens up near a truck, blend modes by name, and the view anchor.
#include <gtest/gtest.h>

#include <set>

#include "components/effects.h"
#include "core/app.h"
#include "core/mgr_audio.h"
#include "core/mgr_tool.h"
#include "driving/driving_support.h"
#include "platform/render/camera.h"
#include "support/game_fixture.h"

namespace tt {
namespace {

class EffectsTest : public GameTest {
 protected:
    void SetUp() override {
        GameTest::SetUp();
        camera = MakeMainCamera({0, 0}, 5);
        App::MgrTool();
    }
    // A sprite at `x`: on screen near 0, off it far away.
    GameObject* Drawn(float x) {
        GameObject* o = GameObject::Create("Drawn");
        o->transform().SetPosition({x, 0, 0});
        o->AddComponent<SpriteRenderer>()->sprite = Resources::Load<Sprite>("Textures/Maps/Common/sign");
        return o;
    }
    static std::set<std::string> Playing(std::initializer_list<const char*> names) {
        std::set<std::string> out;
        for (const char* n : names)
            if (MgrAudio::AnyPlaying(n)) out.insert(n);
        return out;
    }
    Camera* camera = nullptr;
};

TEST_F(EffectsTest, RandomAudioPicksOneOfTheNamesAndOnlyWhileSeen) {
    struct Case { float x; const char* names; size_t playing; bool warns; };
    const Case cases[] = {
        {0, "hit_1 hit_2 er_2", 1, false},
        {500, "hit_1 hit_2 er_2", 0, false},   // off screen: nothing
    };
    for (const Case& c : cases) {
        GameObject* o = Drawn(c.x);
        AE_Audio* audio = o->AddComponent<AE_Audio>();
        Frame();
        audio->AE_PlayRandomAudio(c.names);
        EXPECT_EQ(Playing({"hit_1", "hit_2", "er_2"}).size(), c.playing) << c.x;
        // the clip's own play does not care whether it is seen
        audio->AE_DefaultPlayAudio("tone_ding");
        EXPECT_TRUE(MgrAudio::AnyPlaying("tone_ding"));
        DestroyImmediate(o);
        Run(3);
    }
    // two blanks in a row give an empty name, which the audio manager reports as missing
    AE_Audio* audio = Drawn(0)->AddComponent<AE_Audio>();
    Frame();
    for (int i = 0; i < 40; ++i) audio->AE_PlayRandomAudio("hit_1  hit_2");
    EXPECT_GE(CountLogs("There is no this audio clip"), 1);
}

TEST_F(EffectsTest, AnimatorRunsOnlyWhileSeen) {
    GameObject* o = Drawn(0);
    auto* anim = o->AddComponent<Animator>();
    o->AddComponent<AutoAnimatorEnable>();
    Frame();
    Frame();
    EXPECT_TRUE(anim->enabled());  // switched off at start, on again with the first sight of it
    o->transform().SetPosition({500, 0, 0});
    Frame();
    EXPECT_FALSE(anim->enabled());
}

TEST_F(EffectsTest, SkeletonLivensUpOncePerTruckAndSlowsWhenItLeaves) {
    GameObject* yeti = GameObject::Create("Yeti");
    auto* sa = yeti->AddComponent<SkeletonAnimation>();
    GameObject* zone = GameObject::Create("Zone");
    Add<BoxCollider2D>(zone, [](BoxCollider2D& b) { b.isTrigger = true; b.size = {3, 3}; });
    Add<SkeletonPlay>(yeti, [&](SkeletonPlay& s) { s.trigger = Ref<GameObject>(zone); });
    // a truck of two bodies below one root
    GameObject* truck = GameObject::Create("Truck");
    for (float x : {-40.0f, -41.5f}) {
        GameObject* body = GameObject::Create("Body");
        body->SetParent(truck, false);
        body->SetTag("Player");
        body->transform().SetPosition({x, 0, 0});
        body->AddComponent<Rigidbody2D>()->gravityScale = 0;
        Add<BoxCollider2D>(body, [](BoxCollider2D& b) { b.size = {1, 1}; });
    }
    Frame();
    auto place = [&](float x) {
        truck->transform().SetPosition({x + 40, 0, 0});
        Run(0.1f);
    };
    int monsters = 0;
    for (int pass = 0; pass < 2; ++pass) {
        place(0.5f);
        EXPECT_FLOAT_EQ(sa->timeScale, 0.5f);
        Run(0.5f);
        for (int i = 1; i <= 4; ++i) monsters += MgrAudio::AnyPlaying("monster_" + std::to_string(i)) ? 1 : 0;
        place(40);
        EXPECT_FLOAT_EQ(sa->timeScale, 0.2f);
        Run(3);
    }
    EXPECT_EQ(monsters, 2);
}

TEST_F(EffectsTest, ShaderNamesBecomeBlendModesAndAnUnknownOneChangesNothing) {
    GameObject* o = Drawn(0);
    auto* r = o->GetComponent<SpriteRenderer>();
    Add<ApplyCustomShader>(o, [](ApplyCustomShader& a) { a.m_Shaders = {"Additive"}; });
    Frame();
    EXPECT_EQ(r->blendMode, BlendMode::Additive);
    EXPECT_EQ(Render::frame().quads.back().blend, BlendMode::Additive);
    GameObject* p = Drawn(1);
    Add<ApplyCustomShader>(p, [](ApplyCustomShader& a) { a.m_Shaders = {"Sprites/Glow"}; });
    Frame();
    EXPECT_EQ(p->GetComponent<SpriteRenderer>()->blendMode, BlendMode::Alpha);
    EXPECT_EQ(CountLogs("no shader 'Sprites/Glow'"), 1);
}

TEST_F(EffectsTest, ViewAnchorKeepsItsCornerWhileTheCameraMoves) {
    GameObject* basket = GameObject::Create("GoodsPosition");
    Add<ViewAnchor>(basket, [](ViewAnchor& v) { v.viewport = {0.9f, 0.85f}; });
    for (Vec2 at : {Vec2{0, 0}, Vec2{40, 3}, Vec2{-7, -2}}) {
        camera->transform().SetPosition({at.x, at.y, -10});
        Frame();
        Vec3 v = camera->WorldToViewportPoint(basket->transform().position());
        EXPECT_NEAR(v.x, 0.9f, 1e-3f);
        EXPECT_NEAR(v.y, 0.85f, 1e-3f);
    }
}

}  // namespace
}  // namespace tt
