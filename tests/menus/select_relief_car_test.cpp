// Choosing the tow truck in the real "selectcar" scene: the conveyor brings the trucks in, they answer
// taps only once they have arrived, the first tap wins; and the belt pieces run and wrap.
#include <gtest/gtest.h>

#include <algorithm>

#include "app/play_script.h"
#include "core/fade_scene.h"
#include "core/mgr_audio.h"
#include "core/mgr_level.h"
#include "menus/gear.h"
#include "menus/select_relief_car.h"
#include "platform/render/camera.h"
#include "platform/ui/input.h"
#include "platform/physics/physics2d.h"
#include "platform/core/scene.h"
#include "platform/data/settings.h"
#include "platform/core/time.h"
#include "support/game_fixture.h"

namespace tt {
namespace {

class SelectCarTest : public GameTest {
 protected:
    void SetUp() override {
        GameTest::SetUp();
        ASSERT_TRUE(SceneManager::LoadScene("selectcar"));
        App::MgrLevel()->Event_BeforeLoad.Add([this](const std::string& name) { requested.push_back(name); });
        Frame();
        select = FindObjectOfType<SelectReliefCar>();
        ASSERT_TRUE(select);
    }
    // A finger down and up on the object, the way a child taps it.
    void Tap(const std::string& name) {
        std::string why;
        auto point = PlayRunner::ResolvePoint({name}, why);
        ASSERT_TRUE(point) << why;
        TapAt(*point);
    }
    GameObject* Truck(const std::string& name) { return Find(name); }
    float FadeAlpha() const { return FadeScene::_Fade ? FadeScene::_Fade->alpha() : 0.0f; }

    SelectReliefCar* select = nullptr;
    std::vector<std::string> requested;
};

// the trucks as they stand on the belt, left to right
const char* const kTrucks[] = {"greenReliefCar", "blueReliefCar", "redReliefCar", "orangeReliefCar"};

TEST_F(SelectCarTest, TrucksArriveToMachineSoundsAndOnlyThenAnswerTaps) {
    EXPECT_TRUE(App::MgrAudio()->IsPlaying("machine_start"));
    float startX = Truck("greenReliefCar")->transform().position().x;
    Run(0.3f);
    EXPECT_TRUE(App::MgrAudio()->IsPlaying("machine_move"));
    for (const char* truck : kTrucks) EXPECT_FALSE(Truck(truck)->GetComponent<Collider2D>()->enabled()) << truck;
    // taps on trucks riding in, the last a moment before they stop, do nothing
    Run(1.0f);
    Tap("orangeReliefCar");
    Run(2.85f - Time::time());
    Tap("redReliefCar");
    EXPECT_TRUE(requested.empty());
    EXPECT_EQ(Settings::GetString("CarName"), "");
    EXPECT_FALSE(App::MgrAudio()->IsPlaying("car_horn_1"));
    EXPECT_FALSE(App::MgrAudio()->IsPlaying("car_horn_7"));

    Run(3.05f - Time::time());
    EXPECT_TRUE(App::MgrAudio()->IsPlaying("machine_over"));
    for (const char* truck : kTrucks) EXPECT_TRUE(Truck(truck)->GetComponent<Collider2D>()->enabled()) << truck;
    for (Ref<Gear>& belt : select->belts) EXPECT_FALSE(belt->enabled());
    EXPECT_GT(Truck("greenReliefCar")->transform().position().x - startX, 5);  // it came in on the belt
}

TEST_F(SelectCarTest, TrucksStopBigAndApartOnTheScreenWhenTheBeltStops) {
    Run(3.2f);
    std::vector<float> xs;
    for (const char* truck : kTrucks) xs.push_back(Truck(truck)->transform().position().x);
    Run(2);
    Camera* cam = Camera::main();
    std::vector<Bounds2D> boxes;
    float lowest = 1e9f;
    for (const char* truck : kTrucks) {
        SCOPED_TRACE(truck);
        Bounds2D b = Truck(truck)->GetComponent<Collider2D>()->bounds();
        Vec3 lo = cam->WorldToScreenPoint({b.min.x, b.min.y, 0});
        Vec3 hi = cam->WorldToScreenPoint({b.max.x, b.max.y, 0});
        // wholly on the 4:3 screen (wider ones see more)
        EXPECT_GE(lo.x, 0);
        EXPECT_LE(hi.x, cam->pixelWidth());
        EXPECT_GE(lo.y, 0);
        EXPECT_LE(hi.y, cam->pixelHeight());
        // the stars of the screen: each at least a quarter of it high
        EXPECT_GT(hi.y - lo.y, cam->pixelHeight() / 4.0f);
        for (const Bounds2D& other : boxes)  // clear of every other truck
            EXPECT_TRUE(b.min.x >= other.max.x - 1e-3f || b.max.x <= other.min.x + 1e-3f ||
                        b.min.y >= other.max.y - 1e-3f || b.max.y <= other.min.y + 1e-3f);
        boxes.push_back(b);
        lowest = std::min(lowest, lo.y);
    }
    EXPECT_LT(lowest, cam->pixelHeight() / 5.0f);  // no empty floor under them
    for (int i = 0; i < 4; ++i) EXPECT_FLOAT_EQ(Truck(kTrucks[i])->transform().position().x, xs[i]) << kTrucks[i];
}

TEST_F(SelectCarTest, FirstTapWinsAndTheOthersAreIgnored) {
    Run(3.1f);
    Tap("redReliefCar");
    Tap("blueReliefCar");
    Run(0.3f);
    Tap("greenReliefCar");
    EXPECT_EQ(Settings::GetString("CarName"), "redreliefcar");
    EXPECT_TRUE(App::MgrAudio()->IsPlaying("car_horn_7"));
    EXPECT_FALSE(App::MgrAudio()->IsPlaying("car_horn_4"));
    EXPECT_FALSE(App::MgrAudio()->IsPlaying("car_horn_3"));
    ASSERT_EQ(requested.size(), 1u);
    EXPECT_EQ(requested[0], "selectmap");
    for (const char* truck : kTrucks) EXPECT_FALSE(Truck(truck)->GetComponent<Collider2D>()->enabled()) << truck;
}

// Each truck: its stored name, its horn, and how long the horn sounds before the switch begins.
struct TruckCase {
    const char* object;
    const char* carName;
    const char* horn;
    float delay;
};
class SelectCarChoiceTest : public SelectCarTest, public ::testing::WithParamInterface<TruckCase> {};

TEST_P(SelectCarChoiceTest, TapHonksStoresTheNameAndLeavesAfterItsDelay) {
    const TruckCase& c = GetParam();
    Run(3.1f);
    GameObject* truck = Truck(c.object);
    float scale = truck->transform().localScale().x;
    Tap(c.object);
    float tapped = Time::time();
    EXPECT_GT(truck->transform().localScale().x, scale);  // it swells under the finger
    EXPECT_TRUE(App::MgrAudio()->IsPlaying(c.horn));
    EXPECT_EQ(Settings::GetString("CarName"), c.carName);
    ASSERT_EQ(requested, std::vector<std::string>{"selectmap"});
    Run(c.delay - 0.05f - (Time::time() - tapped));
    EXPECT_EQ(FadeAlpha(), 0);
    Run(0.1f);
    EXPECT_GT(FadeAlpha(), 0);  // the fade to white has begun
    Run(0.3f);
    EXPECT_NEAR(truck->transform().localScale().x, scale, 1e-3);  // and the truck is back to its size
}

INSTANTIATE_TEST_SUITE_P(Trucks, SelectCarChoiceTest,
                         ::testing::Values(TruckCase{"greenReliefCar", "greenreliefcar", "car_horn_3", 0.8f},
                                           TruckCase{"blueReliefCar", "bluereliefcar", "car_horn_4", 0.8f},
                                           TruckCase{"redReliefCar", "redreliefcar", "car_horn_7", 0.8f},
                                           TruckCase{"orangeReliefCar", "orangereliefcar", "car_horn_1", 1.0f}),
                         [](const auto& info) { return std::string(info.param.carName); });

// ----------------------------------------------------------------------------------------- the belt

class GearTest : public GameTest {};

TEST_F(GearTest, PiecesRunAlongAndWrapAtTheEndWithoutMovingInTheSameFrame) {
    struct Case {
        Gear::MoveDirection direction;
        float start, wrapsTo, movesBy;
    };
    const float step = 2.0f / 60.0f;  // speed 2 for one frame
    const Case cases[] = {
        {Gear::MoveDirection::Right, 0.5f, 0.5f + step, 0},   // runs right
        {Gear::MoveDirection::Right, 3.0f, -3.0f, 0},         // at the end: wraps to the other
        {Gear::MoveDirection::Right, 7.5f, -3.0f, 0},         // placed beyond the end: wraps on the first frame
        {Gear::MoveDirection::Left, 0.5f, 0.5f - step, 0},
        {Gear::MoveDirection::Left, -3.0f, 3.0f, 0},
        {Gear::MoveDirection::Left, -9.0f, 3.0f, 0},
    };
    for (const Case& c : cases) {
        World::Reset();
        GameObject* belt = GameObject::Create("Belt");
        GameObject* piece = GameObject::Create("Link");
        piece->transform().SetLocalPosition({c.start, 1.5f, 2});
        Gear* gear = belt->AddComponent<Gear>();
        gear->_moveDirection = c.direction;
        gear->leftPositionX = -3;
        gear->rightPositionX = 3;
        gear->speed = 2;
        gear->gears = {Ref<GameObject>(piece)};
        Frame();
        Vec3 p = piece->transform().localPosition();
        EXPECT_NEAR(p.x, c.wrapsTo, 1e-5) << static_cast<int>(c.direction) << " from " << c.start;
        EXPECT_EQ(p.y, 1.5f);
        EXPECT_EQ(p.z, 2);
        // the frame after a wrap it runs on from the end it came in at
        Frame();
        float dir = c.direction == Gear::MoveDirection::Right ? 1.0f : -1.0f;
        EXPECT_NEAR(piece->transform().localPosition().x, c.wrapsTo + dir * step, 1e-5);
        // stopped, it stays where it is
        gear->SetEnabled(false);
        float x = piece->transform().localPosition().x;
        Run(0.5f);
        EXPECT_EQ(piece->transform().localPosition().x, x);
    }
}

TEST_F(GearTest, APieceDestroyedWhileTheBeltRunsIsSkipped) {
    GameObject* belt = GameObject::Create("Belt");
    GameObject* a = GameObject::Create("A");
    GameObject* b = GameObject::Create("B");
    Gear* gear = belt->AddComponent<Gear>();
    gear->rightPositionX = 10;
    gear->speed = 1;
    gear->gears = {Ref<GameObject>(a), Ref<GameObject>(b)};
    Frame();
    Destroy(a);
    Run(1);
    EXPECT_NEAR(b->transform().localPosition().x, 61.0f / 60.0f, 1e-4);
}

}  // namespace
}  // namespace tt
