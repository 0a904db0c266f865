// Props with real bodies, zones and templates: the pot and its candies, the rocket on a two-body
// truck, the lighthouse, the bubble machine and the neon signs, and the bad data each refuses.
#include <gtest/gtest.h>

#include "core/app.h"
#include "core/mgr_tool.h"
#include "world/props.h"
#include "world/world_support.h"

namespace tt {
namespace {

// Runs props through real frames and physics, set off either by falling blocks or by a truck
// placed in a trigger zone, and checks sounds, parents, active flags and logged warnings. The
// fixture builds the basket, the candy template and the pot; the bubble tests extend it with a
// bubble template of their own. Bad data is tried in two ways: CheckComponent must report it, and
// running the prop with it must do no harm. Expected times add up over the Run calls of a test, so
// changing one moves all the later checks.
class PropTest : public GameTest {
 protected:
    void SetUp() override {
        GameTest::SetUp();
        MakeMainCamera({0, 0}, 10);
        App::MgrTool();
    }
    // The name matters: without an object called GoodsPosition the candies warn and stay where
    // they are. The ones that arrive become its children, which is how the pot test counts them.
    GameObject* Basket() {
        GameObject* goods = GameObject::Create("GoodsPosition");
        goods->transform().SetPosition({5, 6, 0});
        return goods;
    }
    // A template of `n` candies: a body, a collider and a drawn child each; `sprites` of them listed.
    TemplateRef CandyTemplate(int n, int sprites) {
        auto root = std::make_unique<GameObject>("Candies");
        auto* move = root->AddComponent<CandyMove>();
        for (int i = 0; i < n; ++i) {
            auto candy = std::make_unique<GameObject>("Candy" + std::to_string(i));
            // Spaced 0.4 apart with a radius of 0.15, so neighbours do not overlap and push each
            // other away at the start.
            candy->transform().SetLocalPosition({i * 0.4f, 0.5f, 0});
            candy->AddComponent<Rigidbody2D>();
            candy->AddComponent<CircleCollider2D>()->radius = 0.15f;
            auto sprite = std::make_unique<GameObject>("Sprite");
            // The references are taken while the unique_ptrs still hold the objects. After the
            // moves below those pointers are empty, and the tree under root owns the candies and
            // their sprites.
            move->candy.emplace_back(candy.get());
            // With `sprites` below `n` the list ends early: for 3 candies and 1 sprite only Candy0
            // has an entry, though each candy still has a sprite child.
            if (i < sprites) move->candySprite.emplace_back(sprite.get());
            candy->AddChild(std::move(sprite));
            root->AddChild(std::move(candy));
        }
        return std::make_shared<Template>(std::move(root));
    }
    Pot* MakePot(TemplateRef candies) {
        GameObject* ground = MakeBox("Ground", {0, -1}, {40, 1});
        (void)ground;
        GameObject* pot = MakeBox("Pot", {0, 0}, {1, 1});
        // A kinematic body takes hits from the falling blocks without being pushed or falling
        // itself.
        Add<Rigidbody2D>(pot, [](Rigidbody2D& b) { b.bodyType = RigidbodyType2D::Kinematic; });
        MakeAnimator(pot, {});
        pot->GetComponent<Animator>()->SetEnabled(false);
        return Add<Pot>(pot, [&](Pot& p) { p.candy = std::move(candies); });
    }
    // Falling "Player" blocks, hitting the pot in the same moment.
    void DropPlayers(int n) {
        // Three blocks start at x -0.35, 0 and 0.35, at the same height and speed, so they land on
        // the pot together.
        for (int i = 0; i < n; ++i) {
            GameObject* b = MakeBox("Hit" + std::to_string(i), {-0.35f + 0.35f * i, 0.8f}, {0.3f, 0.3f}, nullptr, "Player");
            b->AddComponent<Rigidbody2D>()->SetVelocity({0, -4});
        }
    }
    static int CountOf(const char* type) {
        int n = 0;
        // Looks through whole trees from each root, so a set of candies counts wherever it hangs.
        // The pot still holds its template when 1 is expected, so the template itself must not be
        // among these roots.
        for (GameObject* r : AllRootObjects()) n += static_cast<int>(r->GetComponentsInChildren<CandyMove>().size());
        (void)type;
        return n;
    }
};

// ------------------------------------------------------------------------------------------ pot

TEST_F(PropTest, APotHitThreeTimesMakesOneSetOfCandiesThatFlyIntoTheBasket) {
    GameObject* goods = Basket();
    Pot* pot = MakePot(CandyTemplate(4, 4));
    Frame();
    DropPlayers(3);
    Run(0.1f);
    // Each of the three hits makes its own sound, but the pot breaks only once, which the single
    // set of candies below confirms.
    EXPECT_EQ(PlayingCount("pottery-hit"), 3);
    EXPECT_TRUE(pot->broken);
    Run(0.2f);
    EXPECT_TRUE(Playing("pottery_breaking"));
    EXPECT_EQ(CountOf("CandyMove"), 1);
    // 2.2 s after the hit the candies go, one every 0.1 s, and take 1.2 s to reach the basket
    Run(2.0f + 0.4f + 1.2f);
    // The fourth candy leaves at 2.2 + 3 x 0.1 = 2.5 s after the hit and lands at 3.7 s. The runs
    // so far add up to 3.9 s from the drop, which leaves a little for the fall.
    EXPECT_EQ(goods->childCount(), 4);
    for (int i = 0; i < goods->childCount(); ++i)
        EXPECT_NEAR(goods->GetChild(i)->transform().localPosition().x, 0, 0.05f);
    EXPECT_TRUE(Playing("item_collect_1"));
    Run(1.5f);
    // Candies that have arrived are hidden, not destroyed: they are still children of the basket
    // and can be read here.
    for (int i = 0; i < goods->childCount(); ++i) EXPECT_FALSE(goods->GetChild(i)->activeSelf());
    EXPECT_EQ(CountOf("CandyMove"), 1);
}

// No basket in the scene: one warning; the candies hop where they are and vanish. A candy without a
// drawn child skips its hop; the data check names the short list.
TEST_F(PropTest, CandiesWithoutABasketOrSpritesHopInPlaceAndVanish) {
    TemplateRef candies = CandyTemplate(3, 1);
    // Checks the component inside the template, before any copy of it is made in the scene.
    EXPECT_FALSE(CheckComponent(*candies->root().GetComponent<CandyMove>()).empty());
    MakePot(candies);
    Frame();
    DropPlayers(1);
    Run(5);
    // One warning for the whole set, although three candies miss the basket.
    EXPECT_EQ(CountLogs("GoodsPosition"), 1);
    // The argument includes inactive objects, so the set is found even if it has been hidden by
    // now.
    std::vector<CandyMove*> moves = FindObjectsOfType<CandyMove>(true);
    ASSERT_EQ(moves.size(), 1u);
    for (const Ref<GameObject>& c : moves[0]->candy) {
        // With no basket to move to, the candies keep their first parent and are only switched
        // off.
        EXPECT_EQ(c->parent(), &moves[0]->gameObject());
        EXPECT_FALSE(c->activeSelf());
    }
}

// ------------------------------------------------------------------------------------------ rocket

TEST_F(PropTest, RocketBoostsATwoBodyTruckAndPutsTheFlameOnItsChassis) {
    for (bool withFlame : {true, false}) {
        GameObject* rocket = MakeZone("Rocket", {0, 0}, {1, 2});
        rocket->AddComponent<SpriteRenderer>();
        Rocket* r = Add<Rocket>(rocket, [](Rocket& x) { x.speedUp = {12, 6}; });
        GameObject* fire = nullptr;
        if (withFlame) {
            fire = GameObject::Create("FireAccelerator");
            // Idle comes first and the animator is off, so finding the second state playing later
            // proves that the rocket both enabled the animator and chose the state.
            MakeAnimator(fire, {}, {"Idle", "FireAccelerator Animation"})->SetEnabled(false);
        }
        Truck truck = MakeTruck({-30, 0}, true);
        Frame();
        Place(truck, {0, 0});
        // Kept short, so the speed is read before friction and gravity can change it much.
        Run(0.05f);
        EXPECT_NEAR(truck.body()->velocity().x, 12, 0.5f);
        // The zone closes at the first touch, so the truck's second body cannot set off another
        // boost.
        EXPECT_FALSE(rocket->GetComponent<Collider2D>()->enabled());
        EXPECT_TRUE(Playing("gas_release"));
        Run(0.3f);
        if (withFlame) {
            EXPECT_EQ(fire->parent(), truck.head);
            EXPECT_TRUE(r->_FireAnim->enabled());
            EXPECT_EQ(r->_FireAnim->GetCurrentStateInfo().name, "FireAccelerator Animation");
        } else {
            EXPECT_EQ(CountLogs("FireAccelerator"), 1);
        }
        // The truck must be gone before the zone opens again, or it would set the rocket off a
        // second time.
        Place(truck, {-30, 0});
        Run(5);
        EXPECT_TRUE(rocket->GetComponent<Collider2D>()->enabled());  // ready again after 5 s
        DestroyImmediate(rocket);
        DestroyImmediate(truck.root);
        if (fire) DestroyImmediate(fire);
        Frame();
    }
}

// ------------------------------------------------------------------------------------------ lighthouse

TEST_F(PropTest, LighthouseIsLitOnlyWhileTheWholeTruckIsInside) {
    GameObject* house = GameObject::Create("Lighthouse");
    GameObject* lamp = GameObject::Create("Lamp");
    lamp->SetParent(house, false);
    lamp->AddComponent<SpriteRenderer>();
    Animator* glow = MakeAnimator(lamp, {});
    GameObject* door = GameObject::Create("Door");
    auto* doorSprite = door->AddComponent<SpriteRenderer>();
    GameObject* fireworks = GameObject::Create("Fireworks");
    GameObject* zone = MakeZone("Zone", {0, 0}, {3, 3});
    auto bright = Resources::Load<Sprite>("Textures/Maps/Common/sign");
    ASSERT_NE(bright, nullptr);
    Add<Lighthouse>(house, [&](Lighthouse& l) {
        l.m_Trigger = Ref<GameObject>(zone);
        l.light = Ref<GameObject>(lamp);
        l.doorSprite = Ref<SpriteRenderer>(doorSprite);
        l.brightDoor = bright;
        l.fireworks = Ref<GameObject>(fireworks);
    });
    Truck truck = MakeTruck({-30, 0}, true);
    Frame();
    // The test never switched the glow or the fireworks off, so the lighthouse itself must do it
    // when it starts.
    EXPECT_FALSE(glow->enabled());
    EXPECT_FALSE(fireworks->activeSelf());
    Place(truck, {0, 0});
    Run(0.1f);
    EXPECT_TRUE(glow->enabled());
    EXPECT_EQ(doorSprite->sprite, bright);
    EXPECT_TRUE(fireworks->activeSelf());
    EXPECT_TRUE(Playing("big-lights"));
    Place(truck, {1.8f, 0});  // the rear body still inside
    Run(0.1f);
    // One body has left and the light stays on: it goes out only when the last body is outside, as
    // the move to x 30 then shows.
    EXPECT_TRUE(glow->enabled());
    Place(truck, {30, 0});
    Run(0.1f);
    EXPECT_FALSE(glow->enabled());
    // The door had no sprite before it was lit, so this only asks that the bright one has been
    // taken off again.
    EXPECT_NE(doorSprite->sprite, bright);
    EXPECT_FALSE(fireworks->activeSelf());
}

// ------------------------------------------------------------------------------------------ bubbles

class BubbleMachineTest : public PropTest {
 protected:
    TemplateRef BubbleTemplate() {
        auto root = std::make_unique<GameObject>("POP");
        auto* body = root->AddComponent<Rigidbody2D>();
        // Without gravity a bubble drifts with the push it gets from the spawner and does not
        // drop.
        body->gravityScale = 0;
        // As a trigger the bubble notices a touch without pushing the truck or the other bubbles.
        root->AddComponent<CircleCollider2D>()->isTrigger = true;
        root->AddComponent<POPAnimation>();
        auto controller = std::make_shared<AnimatorController>();
        controller->layers.push_back({"Base", 0, {{"Pop", nullptr, 1, {}}}, {}});
        auto* anim = root->AddComponent<Animator>();
        anim->controller = controller;
        // Starts switched off, so in the tests an enabled animator means that the bubble has begun
        // to pop.
        anim->SetEnabled(false);
        return std::make_shared<Template>(std::move(root));
    }
    // Takes a copy of the child pointers at this moment. Bubbles that pop later are destroyed, so
    // an old list must not be read after they are gone; call this again.
    std::vector<GameObject*> Bubbles(GameObject* spawner) {
        std::vector<GameObject*> out;
        for (int i = 0; i < spawner->childCount(); ++i) out.push_back(spawner->GetChild(i));
        return out;
    }
};

TEST_F(BubbleMachineTest, ThreeBubblesASpawnerTheirSizeAndHowTheyPop) {
    GameObject* spawnerObject = GameObject::Create("Spawner");
    // High above the play zone, so the truck that starts the machine does not touch the bubbles
    // and pop them.
    spawnerObject->transform().SetPosition({0, 20, 0});
    POPspawn* spawn = Add<POPspawn>(spawnerObject, [&](POPspawn& s) {
        s.POP = BubbleTemplate();
        s.exitTime = 3;
    });
    GameObject* zone = MakeZone("Play", {0, 0}, {2, 3});
    Add<POPMachine>(GameObject::Create("Machine"), [&](POPMachine& m) {
        m.playTrigger = Ref<GameObject>(zone);
        m._popSpawn = {Ref<POPspawn>(spawn)};
    });
    Truck truck = MakeTruck({-30, 0}, true);
    Frame();
    Place(truck, {0, 0});
    Run(0.1f);
    Place(truck, {-30, 0});
    // Ends at 1.7 s from the start, after the third bubble at 1.4 s and before 2.1 s, when a
    // fourth would come at the same pace.
    Run(1.6f);
    std::vector<GameObject*> bubbles = Bubbles(spawnerObject);
    ASSERT_EQ(bubbles.size(), 3u);  // at 0, 0.7 and 1.4 s
    for (GameObject* b : bubbles) {
        float s = b->transform().localScale().x;
        // The size is random, so only its range is checked, with a little room for rounding.
        EXPECT_TRUE(s >= 0.6f - 1e-4f && s <= 1.1f + 1e-4f) << s;
        EXPECT_GT(b->GetComponent<Rigidbody2D>()->velocity().x, 0);
    }
    EXPECT_FALSE(zone->GetComponent<Collider2D>()->enabled());
    Run(1.5f);
    EXPECT_TRUE(zone->GetComponent<Collider2D>()->enabled());  // ready again 3 s after the start
    // untouched, each pops by itself after its time and is gone a second later
    Ref<GameObject> first(bubbles[0]);
    // It is now 3.2 s since the start and this bubble was the first one made, so its 3 s of
    // exitTime are over and the pop has begun. After another 1.1 s it must be destroyed.
    EXPECT_TRUE(first->GetComponent<Animator>()->enabled());
    Run(1.1f);
    EXPECT_FALSE(first);
    // touched by the truck, a bubble pops at once with a sound
    GameObject* last = Bubbles(spawnerObject).back();
    // The bubble has drifted away from the spawner, so the truck is put where the bubble is now.
    Place(truck, {last->transform().position().x, last->transform().position().y});
    Run(0.1f);
    EXPECT_TRUE(last->GetComponent<Animator>()->enabled());
    EXPECT_TRUE(Playing("big_bubble_pop"));
}

TEST_F(BubbleMachineTest, BadRangesAndGapsAreRefused) {
    struct Case { Vec2 size, h, v; float gap; };
    // Each row breaks a single rule: a reversed size, horizontal or vertical range, or a gap of
    // zero. That is why the check below expects exactly one problem.
    const Case cases[] = {
        {{11, 6}, {10, 13}, {0, 4}, 0.7f},
        {{6, 11}, {13, 10}, {0, 4}, 0.7f},
        {{6, 11}, {10, 13}, {4, 0}, 0.7f},
        {{6, 11}, {10, 13}, {0, 4}, 0},
    };
    for (const Case& c : cases) {
        GameObject* o = GameObject::Create("Spawner");
        POPspawn* s = Add<POPspawn>(o, [&](POPspawn& p) {
            p.POP = BubbleTemplate();
            p.POPSize = c.size;
            p.horizontalForce = c.h;
            p.verticalForce = c.v;
            p.gapTime = c.gap;
        });
        EXPECT_EQ(CheckComponent(*s).size(), 1u);
        // Started in spite of the failed check, to show that the spawner also refuses at run time.
        // One second is longer than the 0.7 s gap, so even a late first bubble would be seen.
        s->POPPlay();
        Run(1);
        EXPECT_EQ(o->childCount(), 0);
        DestroyImmediate(o);
    }
}

// ------------------------------------------------------------------------------------------ pool, neon

TEST_F(PropTest, EmptyPoolsAndSignsWarnAndDoNothing) {
    Bubble* pool = Add<Bubble>(GameObject::Create("Pool"), [](Bubble&) {});
    NeonLight* dark = Add<NeonLight>(GameObject::Create("Dark"), [](NeonLight&) {});
    // This sign has a lamp, so only its gap of 0 can be the reason for refusing. The dark one has
    // no lamps and keeps its default gap.
    NeonLight* frantic = Add<NeonLight>(GameObject::Create("Frantic"), [](NeonLight& n) {
        n.light = {Ref<GameObject>(GameObject::Create("Lamp"))};
        n.gapTime = 0;
    });
    Run(0.5f);
    // No repeating call may be left waiting, or the empty pool would go on trying and warning.
    EXPECT_FALSE(pool->IsCallPending("Bubbling"));
    EXPECT_FALSE(dark->IsCallPending("Neon"));
    EXPECT_FALSE(frantic->IsCallPending("Neon"));
    // Each message names the component, the object and the field, and comes once even after half a
    // second of frames.
    EXPECT_EQ(CountLogs("Bubble 'Pool', field 'bubbles'"), 1);
    EXPECT_EQ(CountLogs("NeonLight 'Dark', field 'light'"), 1);
    EXPECT_EQ(CountLogs("NeonLight 'Frantic', field 'gapTime'"), 1);
}

TEST_F(PropTest, NeonPatternsTickByTick) {
    // In a tick string, character i stands for lamp i, and 1 means active: "010" is the middle one
    // of three lit.
    struct Case { NeonLight::LightKind kind; int lamps; std::vector<std::string> ticks; };
    // Each list runs far enough to show the pattern starting again: the fourth Loop tick is the
    // first once more, and the last GapTotal tick returns to "10".
    const Case cases[] = {
        {NeonLight::LightKind::Loop, 3, {"100", "010", "001", "100"}},
        {NeonLight::LightKind::Gap, 4, {"0101", "1010", "0101"}},
        {NeonLight::LightKind::Total, 3, {"000", "111", "000"}},
        // nine alternating ticks, five whole-sign blinks, and round again
        {NeonLight::LightKind::GapTotal, 2,
         {"10", "01", "10", "01", "10", "01", "10", "01", "10", "00", "11", "00", "11", "00", "10"}},
    };
    for (const Case& c : cases) {
        GameObject* sign = GameObject::Create("Sign");
        std::vector<GameObject*> lamps;
        NeonLight* neon = Add<NeonLight>(sign, [&](NeonLight& n) {
            for (int i = 0; i < c.lamps; ++i) {
                // The lamps are separate root objects and not children of the sign, so they have
                // to be destroyed one by one at the end of each case.
                lamps.push_back(GameObject::Create("Lamp"));
                n.light.emplace_back(lamps.back());
            }
            n._lightKind = c.kind;
            n.gapTime = 0.1f;
        });
        Frame();  // the first tick is at once
        for (size_t t = 0; t < c.ticks.size(); ++t) {
            if (t > 0) {
                // Exactly one gapTime, so each pass of the loop sees one more tick. The first
                // string is read without waiting, since the frame above already made that tick.
                Run(0.1f);
            }
            std::string on;
            for (GameObject* l : lamps) on += l->activeSelf() ? '1' : '0';
            EXPECT_EQ(on, c.ticks[t]) << "kind " << int(c.kind) << " tick " << t;
        }
        (void)neon;
        DestroyImmediate(sign);
        for (GameObject* l : lamps) DestroyImmediate(l);
    }
}

}  // namespace
}  // namespace tt
