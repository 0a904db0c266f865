// The physics of the playground scene (edge ground with a slope, a stack of crates, a spring board, a
// trigger zone, a car on two wheel joints) for 150 steps of 0.02 s: once through our layer
// (Physics2D::Step: transform sync, Box2D, pose write-back, contact notifications) and once as raw
// Box2D bodies stepping the same shapes. Prints both and the ratio.
//
//   bench_physics_playground [--benchmark_* flags]
#include <benchmark/benchmark.h>
#include <box2d/box2d.h>

#include <cmath>
#include <cstdio>
#include <map>
#include <memory>
#include <string>

#include "platform/physics/physics2d.h"
#include "platform/core/scene.h"
#include "platform/core/world.h"

using namespace tt;

namespace {

constexpr int kSteps = 150;
constexpr float kDt = 0.02f;
// Five points make four edges. The second falls 1.82 over 5 units, about 20 degrees, which is the
// tilt given to the car. The car's centre lies about 0.77 from that slope, and the wheels reach
// 0.4 + 0.35 = 0.75 below it, so they start about 0.02 clear.
const Vec2 kGround[] = {{-9, -1}, {-4, -1}, {1, -2.82f}, {7.9f, -2.82f}, {7.9f, 2}};
const Vec2 kCar{-1.487f, -1.095f};
constexpr float kCarAngle = -20 * kDeg2Rad;

// Rotates p counterclockwise by a radians. The right wheel's offset {0.6, -0.4} turned by -20
// degrees becomes about {0.427, -0.581}.
Vec2 Turn(Vec2 p, float a) { return {p.x * std::cos(a) - p.y * std::sin(a), p.x * std::sin(a) + p.y * std::cos(a)}; }

// Notices contacts, as the game's relays do.
struct Counter : Component {
    TT_COMPONENT(Counter)
    long n = 0;
    void OnCollisionEnter2D(const Collision2D&) override { ++n; }
    void OnTriggerEnter2D(Collider2D&) override { ++n; }
};

// Configures the component before the object receives it, so attaching already sees the final
// fields. The object takes ownership; the returned pointer only borrows.
template <class T, class F>
T* Add(GameObject* o, F&& configure) {
    auto c = std::make_unique<T>();
    configure(*c);
    return static_cast<T*>(o->AddComponent(std::move(c)));
}

GameObject* At(const char* name, Vec2 p, float degrees = 0) {
    GameObject* o = GameObject::Create(name);
    o->transform().SetPosition({p.x, p.y, 0});
    o->transform().SetEulerAngles({0, 0, degrees});
    return o;
}

// Builds into the shared world, so the caller resets World and Physics2D first; otherwise a second
// call would stack a new scene on the old one.
void BuildOurs() {
    GameObject* ground = At("Ground", {0, 0});
    Add<EdgeCollider2D>(ground, [](EdgeCollider2D& e) {
        e.points.assign(std::begin(kGround), std::end(kGround));
        e.friction = 0.9f;
    });
    Add<Counter>(ground, [](Counter&) {});
    // Centres at -0.6, 0.2 and 1.0 with a height of 0.8 put the lowest crate's underside at -1,
    // level with the ground, and each further crate exactly on the one below.
    for (int i = 0; i < 3; ++i) {
        GameObject* box = At("Box", {-7.2f, -0.6f + 0.8f * i});
        Add<Rigidbody2D>(box, [](Rigidbody2D&) {});
        Add<BoxCollider2D>(box, [](BoxCollider2D& b) { b.size = {0.8f, 0.8f}; b.friction = 0.8f; });
    }
    GameObject* board = At("Board", {-5.5f, -0.4f});
    Add<Rigidbody2D>(board, [](Rigidbody2D& r) { r.constraints = RigidbodyConstraints2D::FreezePositionXAndRotation; });
    Add<BoxCollider2D>(board, [](BoxCollider2D& b) { b.size = {1.6f, 0.2f}; });
    // The board starts at y -0.4, 0.6 above the connected anchor, which equals the rest length.
    // Both automatic settings are off so that these numbers are the ones used.
    Add<SpringJoint2D>(board, [](SpringJoint2D& s) {
        s.autoConfigureConnectedAnchor = false;
        s.connectedAnchor = {-5.5f, -1};
        s.autoConfigureDistance = false;
        s.distance = 0.6f;
        s.frequency = 2.5f;
        s.dampingRatio = 0.4f;
    });
    GameObject* zone = At("Zone", {4, -1.82f});
    // The offset puts the zone's centre at y -1.96, so it spans -2.81 to -1.11 and stands just
    // above the flat stretch at -2.82.
    Add<BoxCollider2D>(zone, [](BoxCollider2D& b) { b.isTrigger = true; b.size = {0.92f, 1.7f}; b.offset = {0, -0.14f}; });
    Add<Counter>(zone, [](Counter&) {});
    GameObject* body = At("Body", kCar, -20);
    Add<Rigidbody2D>(body, [](Rigidbody2D& r) { r.angularDrag = 0.5f; });
    Add<BoxCollider2D>(body, [](BoxCollider2D& b) { b.size = {1.76f, 0.5f}; b.offset = {0, -0.09f}; b.density = 4; });
    for (float side : {-0.6f, 0.6f}) {
        // The wheel is placed where the body's tilted anchor lies in the world, so the joint added
        // below starts with its two ends together.
        GameObject* wheel = At("Wheel", kCar + Turn({side, -0.4f}, kCarAngle));
        Add<Rigidbody2D>(wheel, [](Rigidbody2D& r) { r.angularDrag = 0.3f; });
        Add<CircleCollider2D>(wheel, [](CircleCollider2D& c) { c.radius = 0.35f; c.friction = 1; });
        Add<WheelJoint2D>(body, [&](WheelJoint2D& j) {
            j.connectedBody = wheel->GetComponent<Rigidbody2D>();
            j.anchor = {side, -0.4f};
        });
    }
}

void OurLayer(benchmark::State& state) {
    for (auto _ : state) {
        // Each iteration needs a fresh scene, because the 150 steps move the bodies through 3
        // simulated seconds. Rebuilding is kept off the clock.
        state.PauseTiming();
        World::Reset();
        Physics2D::Reset();
        BuildOurs();
        state.ResumeTiming();
        for (int i = 0; i < kSteps; ++i) Physics2D::Step(kDt);
    }
    World::Reset();
    Physics2D::Reset();
}

// The same bodies straight on Box2D, with a contact listener that only counts.
struct Listener : b2ContactListener {
    long n = 0;
    // Box2D reports sensor overlaps here as well as solid contacts, so one method covers what
    // Counter receives through two.
    void BeginContact(b2Contact*) override { ++n; }
};

void RawBox2D(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        auto world = std::make_unique<b2World>(b2Vec2(0, -9.81f));
        Listener listener;
        world->SetContactListener(&listener);
        b2BodyDef def;
        b2Body* ground = world->CreateBody(&def);
        // One fixture for each pair of neighbouring points; the i + 1 bound stops at the fourth
        // edge. Density 0 suits the ground, since a default b2BodyDef is static.
        for (size_t i = 0; i + 1 < std::size(kGround); ++i) {
            b2EdgeShape e;
            e.SetTwoSided({kGround[i].x, kGround[i].y}, {kGround[i + 1].x, kGround[i + 1].y});
            ground->CreateFixture(&e, 0)->SetFriction(0.9f);
        }
        // Takes half extents, unlike the full size given to BoxCollider2D: a 0.8 crate is passed
        // as 0.4. The center is in the body's own frame, so it turns with the angle.
        auto dynamicBox = [&](Vec2 at, Vec2 half, Vec2 center, float angle, float density) {
            b2BodyDef bd;
            bd.type = b2_dynamicBody;
            bd.position = {at.x, at.y};
            bd.angle = angle;
            b2Body* b = world->CreateBody(&bd);
            b2PolygonShape s;
            s.SetAsBox(half.x, half.y, {center.x, center.y}, 0);
            b->CreateFixture(&s, density);
            return b;
        };
        for (int i = 0; i < 3; ++i) dynamicBox({-7.2f, -0.6f + 0.8f * i}, {0.4f, 0.4f}, {}, 0, 1);
        b2Body* board = dynamicBox({-5.5f, -0.4f}, {0.8f, 0.1f}, {}, 0, 1);
        board->SetFixedRotation(true);
        b2DistanceJointDef spring;
        // Initialize sets the minimum and maximum length to the current distance, which would make
        // a rigid rod. Widening them afterwards is what lets the spring give.
        spring.Initialize(board, ground, board->GetPosition(), {-5.5f, -1});
        spring.length = 0.6f;
        spring.minLength = 0;
        spring.maxLength = 1e4f;
        // Turns 2.5 Hz and damping ratio 0.4 into stiffness and damping using the bodies' masses,
        // so the fixtures must exist already. The static ground counts as massless, leaving the
        // board's 1.6 * 0.2 = 0.32 and a stiffness of about 79.
        b2LinearStiffness(spring.stiffness, spring.damping, 2.5f, 0.4f, board, ground);
        world->CreateJoint(&spring);
        b2BodyDef zd;
        // Box2D pairs two bodies only if at least one is dynamic, so this zone makes no contact
        // with the static ground.
        zd.type = b2_kinematicBody;
        zd.position = {4, -1.82f};
        b2PolygonShape zs;
        zs.SetAsBox(0.46f, 0.85f, {0, -0.14f}, 0);
        b2FixtureDef zf;
        zf.shape = &zs;
        zf.isSensor = true;
        world->CreateBody(&zd)->CreateFixture(&zf);
        b2Body* car = dynamicBox(kCar, {0.88f, 0.25f}, {0, -0.09f}, kCarAngle, 4);
        for (float side : {-0.6f, 0.6f}) {
            Vec2 at = kCar + Turn({side, -0.4f}, kCarAngle);
            b2BodyDef wd;
            wd.type = b2_dynamicBody;
            wd.position = {at.x, at.y};
            b2Body* w = world->CreateBody(&wd);
            b2CircleShape c;
            c.m_radius = 0.35f;
            w->CreateFixture(&c, 1)->SetFriction(1);
            b2WheelJointDef j;
            // Initialize wants the axis in world coordinates: the car's own up direction, here
            // about (0.342, 0.940). The wheel slides along it as suspension.
            j.Initialize(car, w, w->GetPosition(), b2Vec2(-std::sin(kCarAngle), std::cos(kCarAngle)));
            b2LinearStiffness(j.stiffness, j.damping, 4.5f, 0.7f, car, w);
            world->CreateJoint(&j);
        }
        state.ResumeTiming();
        for (int i = 0; i < kSteps; ++i) world->Step(kDt, 8, 3);
        benchmark::DoNotOptimize(listener.n);
    }
}

// The function names become the benchmark names that main looks up in perStep; renaming one here
// without the other drops the closing ratio line.
BENCHMARK(OurLayer)->Unit(benchmark::kMicrosecond);
BENCHMARK(RawBox2D)->Unit(benchmark::kMicrosecond);

// Keeps each run's time a step so the ratio can be printed at the end.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
    // Prints as usual, then stores the time of plain runs, leaving out aggregates such as means.
    // An iteration covers kSteps steps, so 3000 us would be stored as 20 us a step. A repeated run
    // overwrites the earlier value under its name.
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& r : runs)
            if (r.run_type == Run::RT_Iteration)
                perStep[r.benchmark_name()] = r.GetAdjustedRealTime() / kSteps;  // in the run's unit (us)
    }
    std::map<std::string, double> perStep;
};

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    // A benchmark filter can leave either entry out, hence the end checks before anything is
    // printed.
    auto ours = reporter.perStep.find("OurLayer"), raw = reporter.perStep.find("RawBox2D");
    if (ours != reporter.perStep.end() && raw != reporter.perStep.end() && raw->second > 0)
        std::printf("physics step of the playground: ours %.1f us, raw Box2D %.1f us, ratio %.2f\n", ours->second,
                    raw->second, ours->second / raw->second);
    return 0;
}
