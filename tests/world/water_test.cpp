// The water surface: its rest outline, idle crests, splashes, the simulated window and the floating
// bodies, on small waters with real physics.
#include <gtest/gtest.h>

#include <cmath>
#include <set>

#include "driving/driving_support.h"
#include "platform/physics/physics2d.h"
#include "platform/render/mesh_renderer.h"
#include "support/game_fixture.h"
#include "world/water.h"

namespace tt {
namespace {

// Builds small waters of a chosen size, edge count and shape and compares their node arrays, idle
// forces, simulated range and floating count with figures worked out by hand. Make creates the
// water and runs one frame; the tests then call IdleWave, Splash, UpdateRange or StepSurface
// directly and read the result. FloatTest adds crates with real bodies and lets whole frames or
// single physics steps move them. The fault tests feed in settings that are refused and compare
// the field named in the report. All waters in a test share the main camera, whose position
// decides which nodes are simulated.
class WaterTest : public GameTest {
 protected:
    // A water of width w and height h with e edges, at the origin; started with the camera on it.
    Water* Make(Vec2 size, int edges, Water::Shape shape = Water::Shape::Rectangle,
                void (*more)(Water&) = nullptr) {
        // Made only when there is none, so a second water in the same test keeps the camera where
        // MoveCamera left it.
        if (!Camera::main()) MakeMainCamera({0, 0}, 5);
        GameObject* o = GameObject::Create("Pond");
        o->SetTag("Water");
        // The callback runs more last, so a test's own settings win over the ones given here.
        Water* w = Add<Water>(o, [&](Water& x) {
            x._Size = size;
            x._EdgeCount = edges;
            x._Shape = shape;
            x._Color = {0.3f, 0.6f, 0.9f, 0.8f};
            if (more) more(x);
        });
        // After this frame the water has already stepped, which is why tests copy the velocities
        // or heights first and compare against the copy, not against zero.
        Frame();
        return w;
    }
    // Moves the transform only; call UpdateRange afterwards to see the new node range at once.
    void MoveCamera(float x) { Camera::main()->transform().SetPosition({x, 0, -10}); }
};

// Expected heights of the top and bottom outline at the first, middle and last node.
struct ProfileCase {
    Water::Shape shape;
    float top0, bottom0, topMid, bottomMid, topEnd, bottomEnd;
};

// The half ellipses curve over the full width: halfway along, the depth is 2 * sqrt(1 - 0.5²) =
// sqrt(3), so the bottom lies at 1 - 1.732 = -0.732 rather than at -1.
TEST_F(WaterTest, RestProfilePerShape) {
    // W 10, H 2, E 10: node 0 at x -5, node 5 in the middle, node 10 at x 5
    const ProfileCase cases[] = {
        {Water::Shape::Rectangle, 1, -1, 1, -1, 1, -1},
        {Water::Shape::BottomEllipse, 1, 1, 1, -1, 1, 1},
        {Water::Shape::RightHalfBottomEllipse, 1, -1, 1, 1 - std::sqrt(3.0f), 1, 1},
        {Water::Shape::LeftHalfBottomEllipse, 1, 1, 1, 1 - std::sqrt(3.0f), 1, -1},
        {Water::Shape::TopEllipse, -1, -1, 1, -1, -1, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.shape));
        Water* w = Make({10, 2}, 10, c.shape);
        // The lines below index the node arrays, so an unbuilt water has to end the test here.
        ASSERT_TRUE(w->built());
        EXPECT_NEAR(w->_Tops[0], c.top0, 1e-4f);
        EXPECT_NEAR(w->_Bottoms[0], c.bottom0, 1e-4f);
        EXPECT_NEAR(w->_Tops[5], c.topMid, 1e-4f);
        EXPECT_NEAR(w->_Bottoms[5], c.bottomMid, 1e-4f);
        EXPECT_NEAR(w->_Tops[10], c.topEnd, 1e-4f);
        EXPECT_NEAR(w->_Bottoms[10], c.bottomEnd, 1e-4f);
        DestroyImmediate(&w->gameObject());
    }
}

// Rounding pushes the ellipse's fraction a hair past 1 at the ends; its root must not turn NaN.
TEST_F(WaterTest, EllipseEndsStayFiniteWhateverTheRounding) {
    // Widths with no exact float form, together with prime edge counts, make the node positions
    // round in many different ways.
    for (auto shape : {Water::Shape::BottomEllipse, Water::Shape::RightHalfBottomEllipse,
                       Water::Shape::LeftHalfBottomEllipse, Water::Shape::TopEllipse})
        for (int edges : {7, 13, 29, 97, 331})
            for (float width : {0.3f, 3.7f, 11.1f, 23.9f}) {
                Water* w = Make({width, 1.3f}, edges, shape);
                // E edges have E + 1 nodes, so the index runs up to and including edges.
                for (int i = 0; i <= edges; ++i) {
                    ASSERT_TRUE(std::isfinite(w->_Bottoms[i]) && std::isfinite(w->_Tops[i]))
                        << "shape " << static_cast<int>(shape) << " edges " << edges << " width " << width;
                }
                for (const Vec3& v : w->gameObject().GetComponent<MeshRenderer>()->mesh.vertices)
                    ASSERT_TRUE(std::isfinite(v.y));
                DestroyImmediate(&w->gameObject());
            }
}

// Two crests over 100 edges stand 50 apart, so the lower one runs through columns 0 to 49. At half
// a node a step, 120 steps move it about 60 columns; 59 is asked for because the starting fraction
// is not known.
TEST_F(WaterTest, TwoIdleCrestsFiftyNodesApartEachColumnPushedOnce) {
    Water* w = Make({100, 2}, 100, Water::Shape::Rectangle, [](Water& x) {
        x._IdleWaveNum = 2;
        x._IdleWaveForce = 0.01f;
        x._IdleWavesSpeed = 25;  // half a node a physics step
    });
    std::vector<int> columns;
    for (int step = 0; step < 120; ++step) {
        w->IdleWave();
        std::vector<int> pushed;
        for (int i = 0; i < 101; ++i)
            if (w->idleForces()[i] != 0) pushed.push_back(i);
        // In a step where the crests are still over columns they have already pushed, all forces
        // are zero.
        if (pushed.empty()) continue;
        ASSERT_EQ(pushed.size(), 2u);
        EXPECT_EQ(pushed[1] - pushed[0], 50);
        EXPECT_EQ(w->idleForces()[pushed[0]], -0.01f);
        columns.push_back(pushed[0]);
    }
    // one column after the other up to 49, then from 0 again (the warm-up left it somewhere on the way)
    ASSERT_GE(columns.size(), 59u);
    // Column 49 is followed by (49 + 1) % 50 = 0, where the lower crest starts over.
    for (size_t k = 1; k < columns.size(); ++k) EXPECT_EQ(columns[k], (columns[k - 1] + 1) % 50) << k;
}

// A crest running backwards would push a column before the first node.
TEST_F(WaterTest, NegativeIdleSpeedStandsStill) {
    Water* w = Make({100, 2}, 100, Water::Shape::Rectangle, [](Water& x) {
        x._IdleWaveNum = 2;
        x._IdleWaveForce = 0.01f;
        x._IdleWavesSpeed = -40;
    });
    int pushes = 0;
    for (int step = 0; step < 200; ++step) {
        w->IdleWave();
        for (int i = 0; i < 101; ++i)
            if (w->idleForces()[i] != 0) {
                // A push, if one came, could only belong to the two standing crests at columns 0
                // and 50; the count below asks for none at all.
                EXPECT_TRUE(i == 0 || i == 50) << i;
                ++pushes;
            }
    }
    EXPECT_EQ(pushes, 0);  // the warm-up already pushed column 0; it never moves on
}

TEST_F(WaterTest, SplashGoesToTheNearestNodeHalvesToEven) {
    Water* w = Make({10, 2}, 10, Water::Shape::Rectangle, [](Water& x) { x._Tension = 0; });
    struct Case { float x; int node; };
    for (Case c : {Case{-2.5f, 2}, Case{-1.5f, 4}, Case{0.5f, 6}, Case{-5, 0}, Case{5, 10}, Case{1.2f, 6}}) {
        // Node 6 is hit twice, by x 0.5 and by 1.2, and velocities add up, so each case looks at
        // the change since this copy.
        std::vector<float> before = w->_Velocities;
        w->Splash(c.x, {0, -10});  // falling at 10: the node is pushed down by 0.8
        for (int i = 0; i <= 10; ++i)
            EXPECT_NEAR(w->_Velocities[i] - before[i], i == c.node ? -0.8f : 0.0f, 1e-5f) << "x " << c.x << " node " << i;
    }
    std::vector<float> before = w->_Velocities;
    // Position -0.01 would still round to node 0, so this holds only if x itself is checked
    // against the water's ends.
    w->Splash(-5.01f, {0, -10});
    w->Splash(5.01f, {0, -10});
    EXPECT_EQ(w->_Velocities, before);
}

TEST_F(WaterTest, AnimationWaterNeverSplashesButWaves) {
    Water* w = Make({10, 2}, 10, Water::Shape::Rectangle, [](Water& x) { x._Type = Water::Type::Animation; });
    std::vector<float> before = w->_Velocities;
    w->Splash(0, {0, -10});
    EXPECT_EQ(w->_Velocities, before);
}

TEST_F(WaterTest, WindowFollowsTheCameraAndStopsBeyondHalfAWindow) {
    // N = 101 nodes one unit apart from x -50; a window of 20 nodes: nothing beyond x -60 or 60
    Water* w = Make({100, 2}, 100, Water::Shape::Rectangle, [](Water& x) { x._MaxActiveNodes = 20; });
    // Half of 20 nodes is 10 units, added beyond each end at -50 and 50.
    EXPECT_EQ(w->minX(), -60);
    EXPECT_EQ(w->maxX(), 60);
    struct Case { float camera; int from, to; };
    // The range is the camera's node plus and minus 10, clamped to 0 and 101, with the end not
    // included. Camera -55 is node -5, so -15 to 5 becomes 0 to 5; camera 60 is node 110, so 100
    // to 120 becomes 100 to 101. Beyond 60 either way the range is empty.
    for (Case c : {Case{-61, 0, 0}, Case{-60, 0, 0}, Case{-55, 0, 5}, Case{0, 40, 60}, Case{49.5f, 90, 101},
                   Case{60, 100, 101}, Case{61, 0, 0}}) {
        MoveCamera(c.camera);
        w->UpdateRange();
        EXPECT_EQ(w->nodeFrom(), c.from) << "camera " << c.camera;
        EXPECT_EQ(w->nodeTo(), c.to) << "camera " << c.camera;
    }
    // a small water within range simulates every node
    Water* small = Make({10, 2}, 10);
    // The camera stands 35 units past this water's end, yet still within half of its default
    // window.
    MoveCamera(40);
    small->UpdateRange();
    EXPECT_EQ(small->nodeFrom(), 0);
    EXPECT_EQ(small->nodeTo(), 11);
}

TEST_F(WaterTest, WavesStayInsideTheWindow) {
    Water* w = Make({100, 2}, 100, Water::Shape::Rectangle, [](Water& x) { x._MaxActiveNodes = 20; });
    MoveCamera(0);
    std::vector<float> before = w->_NodeYs;
    w->Splash(0, {0, -30});
    for (int s = 0; s < 50; ++s) w->StepSurface();
    // The window covers nodes 40 to 60. Node 39 borders it and is left out; nodes 0 to 38 must
    // keep their exact heights.
    for (int i = 0; i < 39; ++i) EXPECT_EQ(w->_NodeYs[i], before[i]) << i;
    // Shows that the splash did move the surface, so the check above cannot pass on still water.
    EXPECT_NE(w->_NodeYs[50], before[50]);
}

// ----------------------------------------------------------------------------------- floating

class FloatTest : public WaterTest {
 protected:
    // Collider and _Size are both one unit square, so density times height is simply the density.
    // The mass is fixed at 2 and does not follow the density.
    GameObject* Crate(Vec2 at, float density, float sink = 0, bool fix = false, float angle = 0) {
        GameObject* o = GameObject::Create("Crate");
        o->transform().SetPosition({at.x, at.y, 0});
        o->transform().SetEulerAngles({0, 0, angle});
        Add<Rigidbody2D>(o, [](Rigidbody2D& b) {
            b.useAutoMass = false;
            b.mass = 2;
        });
        Add<BoxCollider2D>(o, [](BoxCollider2D& c) { c.size = {1, 1}; });
        Add<FloatingObject>(o, [&](FloatingObject& f) {
            f._Size = {1, 1};
            f._Density = density;
            f._SinikDepth = sink;
            f._FixRotation = fix;
        });
        return o;
    }
};

// With density 0.3 and sink 0.2 the bottom settles at 3 - 0.5 = 2.5.
TEST_F(FloatTest, SettlesWithItsBoxDensityTimesHeightUnderTheSurface) {
    struct Case { float density, sink; };
    for (Case c : {Case{0.5f, 0}, Case{0.3f, 0.2f}, Case{0.8f, 0}}) {
        Make({20, 6}, 40);  // surface at y 3
        GameObject* crate = Crate({0, 3.5f}, c.density, c.sink);
        // Long enough for the bobbing to die down before the height is read.
        Run(12);
        float bottom = crate->transform().position().y - 0.5f;
        EXPECT_NEAR(bottom, 3 - (c.sink + c.density), 0.05f) << "density " << c.density;
        // Each case starts from an empty world, without the earlier water and crate.
        World::Reset();
        App::ResetForTests();
    }
}

TEST_F(FloatTest, FixRotationTurnsItBackUpright) {
    for (float angle : {30.0f, 330.0f}) {
        // Without angular drag, the sign of the spin comes from the righting alone.
        Water* w = Make({20, 6}, 40, Water::Shape::Rectangle, [](Water& x) { x._AngularDrag = 0; });
        GameObject* crate = Crate({0, 2}, 0.5f, 0, true, angle);
        auto* body = crate->GetComponent<Rigidbody2D>();
        Frame();
        ASSERT_EQ(w->floatingCount(), 1u);
        // Clears the spin gained during the frame, so that what is measured comes from the single
        // WaterPhysics call below.
        body->SetAngularVelocity(0);
        w->WaterPhysics();
        Physics2D::Step(0.02f);
        // tilted 30° turns back clockwise, tilted 330° (−30°) counter-clockwise
        if (angle < 180) EXPECT_LT(body->angularVelocity(), 0);
        else EXPECT_GT(body->angularVelocity(), 0);
        World::Reset();
        App::ResetForTests();
    }
}

TEST_F(FloatTest, ABoxWithoutHeightOrDensityIsNeverFloated) {
    Water* w = Make({20, 6}, 40);
    GameObject* flat = Crate({0, 2}, 0.5f);
    // Changed after the component was added, so the water has to look at the height when it floats
    // things, not only at the start.
    flat->GetComponent<FloatingObject>()->_Size = {1, 0};
    GameObject* weightless = Crate({3, 2}, 0);
    Run(1);
    EXPECT_EQ(w->floatingCount(), 0u);
    for (GameObject* o : {flat, weightless}) {
        Vec3 p = o->transform().position();
        EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y));
    }
    // One message for each object, however many steps were run.
    EXPECT_EQ(CountLogs("it does not float"), 2);
}

// ---------------------------------------------------------------------------------------- faults

TEST_F(WaterTest, SettingsItCannotBuildAreRefusedWithOneErrorAndStill) {
    struct Case { Vec2 size; int edges, active; const char* field; };
    for (Case c : {Case{{10, 2}, 0, 200, "_EdgeCount"}, Case{{10, 2}, 4, 200, "_EdgeCount"},
                   Case{{0, 2}, 10, 200, "_Size"}, Case{{10, -1}, 10, 200, "_Size"},
                   Case{{10, 2}, 10, 0, "_MaxActiveNodes"}}) {
        // The list gathers errors over the whole test, and each case expects exactly one of its
        // own.
        errors.clear();
        Water* w = Make(c.size, c.edges, Water::Shape::BottomEllipse, nullptr);
        // Set only after Make, so the last case was built with the default window. That is why the
        // build checks below skip it and only CheckComponent is tested.
        w->_MaxActiveNodes = c.active;
        auto faults = CheckComponent(*w);
        ASSERT_FALSE(faults.empty());
        EXPECT_EQ(faults[0].field, c.field);
        if (c.active >= 1) {
            EXPECT_EQ(errors.size(), 1u);
            EXPECT_FALSE(w->built());
            Run(0.5f);  // it steps without touching anything
            EXPECT_EQ(w->gameObject().childCount(), 0);
        }
        DestroyImmediate(&w->gameObject());
    }
}

// --validate names the file, the object and the field of a water it cannot build.
TEST_F(WaterTest, ValidationNamesFileObjectAndField) {
    auto result = LoadSceneFromString(R"({"objects": [{"name": "Map", "children": [
        {"name": "River", "components": [{"type": "Water", "_Size": [10, 2], "_EdgeCount": 3}]},
        {"name": "Log", "components": [{"type": "FloatingObject", "_Size": [1, 1], "_Density": 0}]}]}]})",
                                      "data/scenes/x.json", "x");
    ASSERT_TRUE(result.scene);
    std::vector<std::string> faults;
    for (GameObject* root : result.scene->GetRootGameObjects())
        for (auto& f : CheckTree(*root, "data/scenes/x.json")) faults.push_back(f);
    // Comparing the whole list also fails on an extra fault or another order; the faults come in
    // the order of the children, each with its path from the root.
    EXPECT_EQ(faults, (std::vector<std::string>{
        "data/scenes/x.json: object 'Map/River', component 'Water', field '_EdgeCount': must be at least 5, got 3",
        "data/scenes/x.json: object 'Map/Log', component 'FloatingObject', field '_Density': must be above 0, got 0"}));
}

}  // namespace
}  // namespace tt
