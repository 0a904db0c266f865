// Bodies and colliders: falling and resting, poses pushed and pulled between transforms and bodies,
// riding a moving parent, mass and centre of mass, constraints, forces, queries, and scene data.
#include <gtest/gtest.h>

#include "platform/render/camera.h"
#include "platform/core/log.h"
#include "platform/data/serialize.h"
#include "tests/platform/physics_support.h"

namespace tt::physics_test {
namespace {

// Runs small scenes through the physics layer and checks the results against positions, speeds and
// query hits worked out by hand. The fixture clears the world and the physics around each test,
// and the builders attach a body before its collider. Some tests advance whole frames with Steps,
// which also carry poses between transforms and bodies; others call Physics2D::Step directly when
// only the body matters. Fields written straight onto a component are read back after a step or a
// frame, while the setters are mostly checked at once.
TEST_F(PhysicsTest, ABoxFallsOntoGroundAndRestsThere) {
    StaticBox("Ground", {0, -0.5f}, {20, 1});
    GameObject* box = BodyBox("Box", {0, 3});
    // 150 frames are 3 s. The ground's top is at -0.5 + 0.5 = 0 and the box is 1 high, so its
    // centre rests at 0.5. Falling those 2.5 m takes about 0.7 s, which leaves over two seconds to
    // come to rest.
    Steps(150);
    EXPECT_NEAR(Pos(box).y, 0.5f, 0.03f);  // its transform follows the body
    EXPECT_NEAR(box->GetComponent<Rigidbody2D>()->velocity().Length(), 0, 0.05f);
    EXPECT_NEAR(Physics2D::gravity().y, -9.81f, 1e-5f);
}

TEST_F(PhysicsTest, NoStepsWhileTimeIsFrozen) {
    GameObject* box = BodyBox("Box", {0, 3});
    // The frames still run at scale 0, so the height must stay exactly 3. Back at scale 1, 20
    // frames are 0.4 s, a fall of about 0.8 m, well past the 0.1 m asked for.
    Time::SetTimeScale(0);
    Steps(20);
    EXPECT_FLOAT_EQ(Pos(box).y, 3);
    Time::SetTimeScale(1);
    Steps(20);
    EXPECT_LT(Pos(box).y, 2.9f);
}

TEST_F(PhysicsTest, CodeMovesBodiesAndLoneColliders) {
    GameObject* wall = StaticBox("Wall", {0, 0}, {1, 1});
    // The wall has no body, so its collider has to follow the transform by itself. The second
    // query checks that no shape is left behind at the old place.
    wall->transform().SetPosition({5, 0, 0});
    Steps(1);
    EXPECT_EQ(Physics2D::OverlapPoint({5, 0}), wall->GetComponent<Collider2D>());
    EXPECT_EQ(Physics2D::OverlapPoint({0, 0}), nullptr);

    GameObject* box = BodyBox("Box", {0, 10});
    auto* rb = box->GetComponent<Rigidbody2D>();
    // The velocity is set before the box is placed, so one step must add 1 × 0.02 to x. If placing
    // it cleared the velocity, x would stay at -3 and miss the 1e-3 tolerance. Gravity takes only
    // about 0.004 from y in that step.
    rb->SetVelocity({1, 0});
    box->transform().SetPosition({-3, 20, 0});  // placed: keeps its velocity
    Steps(1);
    EXPECT_NEAR(rb->position().x, -3 + 0.02f, 1e-3f);
    EXPECT_GT(rb->position().y, 19.9f);
}

// A dynamic car made a child of a moving platform rides it, up and sideways, without slipping; it works
// for a platform moved by code or tween (its transform) and for a kinematic one moved by its velocity.
TEST_F(PhysicsTest, ADynamicChildRidesAMovingPlatform) {
    for (bool byVelocity : {false, true}) {
        SCOPED_TRACE(byVelocity ? "platform moved by velocity" : "platform moved by its transform");
        // SetUp runs once for the test, not once per pass, so the second pass clears the first
        // platform and car itself.
        World::Reset();
        Physics2D::Reset();
        GameObject* platform = BodyBox("Platform", {0, 0}, {6, 0.5f}, RigidbodyType2D::Kinematic);
        GameObject* car = BodyBox("Car", {0, 0.75f}, {2, 1});
        Steps(30);  // settles on it
        car->SetParent(platform, true);
        // The gap is measured after the car has settled and been parented, so the final checks
        // compare with the real resting offset and not with the nominal 0.75.
        Vec2 start = Pos(car) - Pos(platform);
        auto* prb = platform->GetComponent<Rigidbody2D>();
        if (byVelocity) prb->SetVelocity({3, 2});
        // 100 frames are 2 s. At 3 m/s, or 0.06 per frame, the platform reaches x = 6 either way,
        // so both passes share the same checks.
        for (int i = 0; i < 100; ++i) {
            if (!byVelocity) platform->transform().Translate({0.06f, 0.04f, 0});  // 3 m/s across, 2 m/s up
            Steps(1);
        }
        EXPECT_NEAR(Pos(platform).x, 6, 0.1f);
        Vec2 rel = Pos(car) - Pos(platform);
        EXPECT_NEAR(rel.x, start.x, 0.05f);
        EXPECT_NEAR(rel.y, start.y, 0.05f);
    }
}

// The wreck lifted by a magnet: kinematic, frozen, a child of the magnet, follows it whether the magnet
// is moved by code or swings on physics of its own.
TEST_F(PhysicsTest, AKinematicChildFollowsItsParent) {
    GameObject* magnet = BodyBox("Magnet", {0, 5}, {1, 0.3f}, RigidbodyType2D::Kinematic);
    GameObject* wreck = BodyBox("Wreck", {0, 4}, {2, 1});
    wreck->SetParent(magnet, true);
    auto* wrb = wreck->GetComponent<Rigidbody2D>();
    wrb->SetVelocity({});
    wrb->SetIsKinematic(true);
    // Freezing every axis holds the wreck against forces, yet it must still be carried by its
    // parent, which the checks below rely on.
    wrb->SetConstraints(RigidbodyConstraints2D::FreezeAll);
    for (int i = 0; i < 50; ++i) {
        magnet->transform().Translate({0.05f, 0.02f, 0});
        Steps(1);
    }
    // The magnet moves 0.05 across per frame, so a tolerance of 0.06 lets the wreck trail by one
    // frame but not by two.
    EXPECT_NEAR(wrb->position().x, Pos(magnet).x, 0.06f);
    EXPECT_NEAR(wrb->position().y, Pos(magnet).y - 1, 0.06f);

    // now the magnet falls freely: the wreck still hangs below it
    magnet->GetComponent<Rigidbody2D>()->SetBodyType(RigidbodyType2D::Dynamic);
    // The magnet has risen 50 × 0.02 to y = 6. Half a second of free fall takes it down about 1.2
    // m, just below 5. By then it drops roughly 0.1 per frame, so the tolerance of 0.25 allows the
    // wreck a lag of about two frames.
    Steps(25);
    EXPECT_LT(Pos(magnet).y, 5);
    EXPECT_NEAR(Pos(wreck).y, Pos(magnet).y - 1, 0.25f);
    EXPECT_NEAR(Pos(wreck).x, Pos(magnet).x, 0.05f);
}

TEST_F(PhysicsTest, CentreOfMassSurvivesTypeChangesAndNewColliders) {
    GameObject* car = BodyBox("Car", {0, 0}, {4, 1});
    auto* rb = car->GetComponent<Rigidbody2D>();
    rb->SetCenterOfMass({1, -0.3f});
    // The difference equals the local centre only while the car is unrotated, which holds here
    // because nothing turns it. Falling moves both points alike, so steps between the checks do
    // not disturb it.
    auto expectCentre = [&](const char* when) {
        SCOPED_TRACE(when);
        Vec2 local = rb->worldCenterOfMass() - rb->position();
        EXPECT_NEAR(local.x, 1, 1e-4f);
        EXPECT_NEAR(local.y, -0.3f, 1e-4f);
    };
    expectCentre("set");
    rb->SetIsKinematic(true);
    rb->SetIsKinematic(false);
    expectCentre("after a kinematic round trip");
    // A dense circle at x = -2 would drag a centre computed from the shapes to the left, so this
    // shows that the given centre wins over the computed one.
    Add<CircleCollider2D>(car, [](CircleCollider2D& c) { c.offset = {-2, 0}; c.density = 5; });
    expectCentre("after a collider with density");
    rb->bodyType = RigidbodyType2D::Kinematic;  // written as a field: applied before the step
    Physics2D::Step(0.02f);
    EXPECT_TRUE(rb->isKinematic());
    rb->bodyType = RigidbodyType2D::Dynamic;
    Physics2D::Step(0.02f);
    expectCentre("after field changes");
}

TEST_F(PhysicsTest, MassFromDensityOrGiven) {
    GameObject* box = BodyBox("Box", {0, 0}, {2, 1});
    auto* rb = box->GetComponent<Rigidbody2D>();
    EXPECT_NEAR(rb->GetMass(), 2, 1e-4f);  // density 1 × area 2
    // With useAutoMass off, the mass field takes over from density and area. Both are plain
    // fields, so a step has to pass before GetMass shows the new value.
    rb->useAutoMass = false;
    rb->mass = 30;
    Physics2D::Step(0.02f);
    EXPECT_NEAR(rb->GetMass(), 30, 1e-3f);
    rb->mass = -1;  // refused with a warning, the last good mass kept
    Physics2D::Step(0.02f);
    EXPECT_NEAR(rb->GetMass(), 30, 1e-3f);
}

TEST_F(PhysicsTest, GravityScaleDragAndConstraints) {
    // The four boxes stand 5 apart so that they never touch, and each differs from Plain in one
    // respect. In the one second run below, Plain falls about 4.9 m.
    GameObject* balloon = BodyBox("Balloon", {0, 0});
    balloon->GetComponent<Rigidbody2D>()->SetGravityScale(-0.8f);
    GameObject* slow = BodyBox("Slow", {5, 0});
    slow->GetComponent<Rigidbody2D>()->drag = 5;
    GameObject* plain = BodyBox("Plain", {10, 0});
    GameObject* rail = BodyBox("Rail", {15, 0});
    auto* railBody = rail->GetComponent<Rigidbody2D>();
    // The velocity and the torque both push along frozen axes. Unfrozen, 4 m/s would carry the
    // rail 4 m sideways in the second, while its y is left free to fall.
    railBody->SetConstraints(RigidbodyConstraints2D::FreezePositionX | RigidbodyConstraints2D::FreezeRotation);
    railBody->SetVelocity({4, 0});
    railBody->AddTorque(50, ForceMode2D::Impulse);
    Steps(50);
    EXPECT_GT(Pos(balloon).y, 1);  // floats up
    EXPECT_GT(Pos(slow).y, Pos(plain).y + 1);
    EXPECT_NEAR(Pos(rail).x, 15, 1e-4f);
    EXPECT_LT(Pos(rail).y, -1);  // still falls
    EXPECT_NEAR(railBody->rotation(), 0, 1e-3f);
}

TEST_F(PhysicsTest, ForcesInWorldAndOwnFrame) {
    // Without gravity, the velocity after a step comes from the push alone.
    Physics2D::SetGravity({0, 0});
    // The box is 1 × 1 with density 1, so its mass is 1. An impulse of 2 gives 2 m/s, while a
    // force of 2 acting for 0.02 s gives 0.04 m/s. Turned by 90°, the body's own x axis points
    // along world y, so the relative push {2, 0} comes out as {0, 2}.
    struct Case {
        const char* name;
        float angle;
        bool relative;
        ForceMode2D mode;
        Vec2 expected;  // velocity after one step of a unit-mass body
    } cases[] = {
        {"world impulse", 90, false, ForceMode2D::Impulse, {2, 0}},
        {"own-frame impulse", 90, true, ForceMode2D::Impulse, {0, 2}},
        {"world force", 0, false, ForceMode2D::Force, {0.04f, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GameObject* o = BodyBox(c.name, {0, 0});
        o->transform().SetEulerAngles({0, 0, c.angle});
        auto* rb = o->GetComponent<Rigidbody2D>();
        Physics2D::Step(0.02f);  // picks up the rotation
        rb->SetVelocity({});
        if (c.relative) rb->AddRelativeForce({2, 0}, c.mode);
        else rb->AddForce({2, 0}, c.mode);
        Physics2D::Step(0.02f);
        EXPECT_NEAR(rb->velocity().x, c.expected.x, 1e-3f);
        EXPECT_NEAR(rb->velocity().y, c.expected.y, 1e-3f);
        Destroy(o);
        // A frame of zero length follows the destroy without advancing time, because the next case
        // builds its box at the same origin.
        World::Frame(0);
    }
    GameObject* wheel = BodyBox("Wheel", {0, 0});
    auto* rb = wheel->GetComponent<Rigidbody2D>();
    rb->SetAngularVelocity(90);
    EXPECT_NEAR(rb->angularVelocity(), 90, 1e-3f);
    Steps(50);  // one second at 90°/s, less a little drag
    EXPECT_NEAR(WrapAngle(wheel->transform().eulerAngles().z), 88, 2);
}

TEST_F(PhysicsTest, KinematicMovePositionSweepsAndStops) {
    GameObject* lift = BodyBox("Lift", {0, 0}, {2, 0.2f}, RigidbodyType2D::Kinematic);
    auto* rb = lift->GetComponent<Rigidbody2D>();
    // The move is carried out by the next step, not by the call. Covering 0.1 in 0.02 s means
    // travelling at 5 m/s for that step.
    rb->MovePosition({0.1f, 0.05f});
    rb->MoveRotation(10);
    Steps(1);
    EXPECT_NEAR(rb->position().x, 0.1f, 1e-4f);
    EXPECT_NEAR(rb->position().y, 0.05f, 1e-4f);
    EXPECT_NEAR(rb->rotation(), 10, 1e-3f);
    // If the speed of the move were kept, this second step would carry the lift on to x = 0.2.
    Steps(1);
    EXPECT_NEAR(rb->position().x, 0.1f, 1e-4f);  // one move, then still
    EXPECT_NEAR(rb->velocity().Length(), 0, 1e-5f);
}

TEST_F(PhysicsTest, ShapesRebuildWhenTheirFieldsChange) {
    GameObject* o = StaticBox("Box", {0, 0}, {1, 1});
    auto* box = o->GetComponent<BoxCollider2D>();
    EXPECT_FALSE(box->OverlapPoint({1.5f, 0}));
    // The new box is centred at 0.5 with a half width of 2, so it spans -1.5 to 2.5. That takes in
    // x = 2.2 and gives the expected left bound. Plain field writes get a frame to take effect,
    // whereas SetPoints below is checked without one.
    box->size = {4, 1};
    box->offset = {0.5f, 0};
    Steps(1);
    EXPECT_TRUE(box->OverlapPoint({2.2f, 0}));
    EXPECT_NEAR(box->bounds().min.x, -1.5f, 1e-3f);

    GameObject* g = Make("Ground", {0, 0});
    auto* edge = Add<EdgeCollider2D>(g);
    edge->SetPoints({{0, 0}, {5, 0}, {5, 5}});
    EXPECT_NEAR(edge->bounds().max.y, 5, 1e-3f);

    // bad designer data is refused with a message naming the object, and nothing breaks
    std::vector<std::string> warnings;
    // The listener writes into a local vector by reference, so it is removed before that vector
    // goes out of scope. Three warnings are expected, one each for corners in a line, a zero
    // radius and an edge of a single point.
    int listener = AddLogListener([&](LogLevel, const std::string& l) { warnings.push_back(l); });
    GameObject* bad = Make("Bad", {0, 0});
    Add<PolygonCollider2D>(bad, [](PolygonCollider2D& p) { p.points = {{0, 0}, {1, 1}, {2, 2}}; });
    Add<CircleCollider2D>(bad, [](CircleCollider2D& c) { c.radius = 0; });
    Add<EdgeCollider2D>(bad, [](EdgeCollider2D& e) { e.points = {{1, 1}}; });
    RemoveLogListener(listener);
    ASSERT_EQ(warnings.size(), 3u);
    for (auto& w : warnings) EXPECT_NE(w.find("Bad"), std::string::npos) << w;
    Steps(2);
}

// A wreck turned round (y = 180, as the game mirrors objects) or scaled gets its shape turned and scaled too.
TEST_F(PhysicsTest, ShapesFollowMirroringAndScale) {
    // The triangle's slope at x = 1.5 is at y = 1 - 1.5 / 2 = 0.25, so (1.5, 0.2) is just inside.
    // Mirroring negates x. Doubling the width puts the slope at 0.125 for x = 3.5, so (3.5, 0.1)
    // is inside only when scaled.
    struct Case {
        const char* name;
        Vec3 euler, scale;
        Vec2 inside, outside;
    } cases[] = {
        {"plain", {0, 0, 0}, {1, 1, 1}, {1.5f, 0.2f}, {-1.5f, 0.2f}},
        {"mirrored", {0, 180, 0}, {1, 1, 1}, {-1.5f, 0.2f}, {1.5f, 0.2f}},
        {"scaled", {0, 0, 0}, {2, 1, 1}, {3.5f, 0.1f}, {-0.5f, 0.2f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GameObject* o = Make(c.name, {0, 0});
        o->transform().SetEulerAngles(c.euler);
        o->transform().SetLocalScale(c.scale);
        auto* poly = Add<PolygonCollider2D>(o, [](PolygonCollider2D& p) { p.points = {{0, 0}, {2, 0}, {0, 1}}; });
        // A polygon without a shape would pass the outside check for the wrong reason, so the
        // fixtures are confirmed first.
        ASSERT_TRUE(poly->hasFixtures());
        EXPECT_TRUE(poly->OverlapPoint(c.inside));
        EXPECT_FALSE(poly->OverlapPoint(c.outside));
        DestroyImmediate(o);
    }
}

TEST_F(PhysicsTest, ConcavePolygonsAreSolidWhereTheyAreFilled) {
    GameObject* o = Make("L", {0, 0});
    auto* poly = Add<PolygonCollider2D>(o, [](PolygonCollider2D& p) {
        p.points = {{0, 0}, {3, 0}, {3, 1}, {1, 1}, {1, 3}, {0, 3}};  // an L
    });
    EXPECT_TRUE(poly->OverlapPoint({2.5f, 0.5f}));
    EXPECT_TRUE(poly->OverlapPoint({0.5f, 2.5f}));
    // This point lies in the notch, on the straight line from (3, 1) to (1, 3) that a convex
    // outline round the same corners would follow.
    EXPECT_FALSE(poly->OverlapPoint({2, 2}));
}

TEST_F(PhysicsTest, QueriesFindTheColliderUnderAPointOrAlongARay) {
    GameObject* back = StaticBox("Back", {0, 0}, {4, 4});
    back->transform().SetPosition({0, 0, 1});
    GameObject* front = StaticBox("Front", {0, 0}, {1, 1});
    front->transform().SetPosition({0, 0, -1});
    GameObject* zone = StaticBox("Zone", {5, 0}, {1, 1}, true);
    zone->SetLayer(3);
    Steps(1);
    EXPECT_EQ(Physics2D::OverlapPoint({0, 0}), front->GetComponent<Collider2D>());  // nearest the camera
    // Front reaches only to x = 0.5 and Back to x = 2, so the farther box is the one found here.
    EXPECT_EQ(Physics2D::OverlapPoint({1.5f, 0}), back->GetComponent<Collider2D>());
    EXPECT_EQ(Physics2D::OverlapPointAll({0, 0}).size(), 2u);
    EXPECT_EQ(Physics2D::OverlapPoint({5, 0}), zone->GetComponent<Collider2D>());
    // The mask clears bit 3, the zone's layer. The query above shows that a trigger is found when
    // its layer is included.
    EXPECT_EQ(Physics2D::OverlapPoint({5, 0}, ~(1 << 3)), nullptr);

    // A ray orders hits along its path and not by depth: Back's left side at x = -2 comes before
    // Front's at -0.5. The distance is 10 - 2 = 8, so a limit of 7 falls short.
    RaycastHit2D hit = Physics2D::Raycast({-10, 0}, {1, 0});
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit.collider.get(), back->GetComponent<Collider2D>());
    EXPECT_NEAR(hit.point.x, -2, 1e-3f);
    EXPECT_NEAR(hit.normal.x, -1, 1e-3f);
    EXPECT_NEAR(hit.distance, 8, 1e-3f);
    EXPECT_FALSE(Physics2D::Raycast({-10, 0}, {1, 0}, 7));
    EXPECT_FALSE(Physics2D::Raycast({-10, 0}, {0, 0}));  // no direction: no hit
    // The line at y = 3 passes above both Back, whose top is at 2, and the zone. The next one runs
    // from right to left, so it meets the zone at 5.5 before Back at 2.
    EXPECT_FALSE(Physics2D::Linecast({3, 3}, {8, 3}));
    EXPECT_EQ(Physics2D::Linecast({10, 0}, {0, 0}).collider.get(), zone->GetComponent<Collider2D>());

    Ray ray{{5, 0, -10}, {0, 0, 1}};
    EXPECT_EQ(Physics2D::GetRayIntersection(ray).collider.get(), zone->GetComponent<Collider2D>());
    EXPECT_FALSE(Physics2D::GetRayIntersection(Ray{{5, 0, -10}, {1, 0, 0}}));  // never reaches z = 0
}

TEST_F(PhysicsTest, ScenesBuildBodiesCollidersAndJointsFromData) {
    // The ball starts 2 m below the anchor while its spring has a length of 1, so it must be
    // pulled up to about y = 4. The joint finds the anchor through its id, and enum settings are
    // given by name.
    const char* scene = R"({
      "objects": [
        { "name": "Ground", "components": [
            { "type": "EdgeCollider2D", "points": [[-10, 0], [10, 0]], "friction": 0.9 } ] },
        { "name": "Anchor", "id": 1, "position": [0, 5, 0], "components": [
            { "type": "Rigidbody2D", "bodyType": "Static" } ] },
        { "name": "Ball", "position": [0, 3, 0], "components": [
            { "type": "Rigidbody2D", "gravityScale": 1, "constraints": "FreezeRotation",
              "collisionDetection": "Continuous", "sleepMode": "NeverSleep" },
            { "type": "CircleCollider2D", "radius": 0.25, "bounciness": 0.2 },
            { "type": "SpringJoint2D", "connectedBody": {"ref": 1}, "autoConfigureConnectedAnchor": false, "frequency": 3, "dampingRatio": 0.5,
              "autoConfigureDistance": false, "distance": 1 } ] }
      ]
    })";
    // The loaders and the scene source are put in place before LoadScene asks for the scene by its
    // name.
    InstallDataLoaders();
    auto text = std::make_shared<const std::string>(scene);
    RegisterSceneSource("physics_probe", "physics_probe.json", text);
    ASSERT_TRUE(SceneManager::LoadScene("physics_probe"));
    World::Frame(0.02f);
    Steps(100);
    GameObject* ball = Find("Ball");
    ASSERT_NE(ball, nullptr);
    EXPECT_NEAR(Pos(ball).y, 4, 0.3f);  // hangs about a metre below the anchor on its spring
    // Without the joint the ball would drop towards the ground edge at y = 0, so this check and
    // the height together tie the result to the spring.
    EXPECT_TRUE(ball->GetComponent<SpringJoint2D>()->built());
}

}  // namespace
}  // namespace tt::physics_test
