// Objects, components and their lifecycle: the order of hooks, Refs that empty, destroy timing,
// persistence across scene switches, finding, parenting.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "platform/core/object.h"
#include "platform/core/scene.h"
#include "platform/core/time.h"
#include "platform/core/world.h"

namespace tt {
namespace {

// Tests drive the World one frame at a time and check what its objects went through, either by the
// hook log or by reading state back. Recorder components append "label.hook" strings to this
// shared vector, so a comparison with a whole list checks order, count and absence at once. The
// fixture resets the World around each test and empties the log before it. Within a test, clearing
// the log starts a new observation window, so a later expectation lists only what happened since.
// The pose tests leave the log alone and compare transforms within small tolerances.
std::vector<std::string> g_calls;

struct Recorder : Component {
    TT_COMPONENT(Recorder)
    std::string label = "r";
    // Lets a test act from inside a running hook. It is empty by default and checked before the
    // call, because calling an empty std::function throws.
    std::function<void()> onUpdate;
    void OnCreate() override { g_calls.push_back(label + ".create"); }
    void OnEnable() override { g_calls.push_back(label + ".enable"); }
    void OnStart() override { g_calls.push_back(label + ".start"); }
    void OnUpdate() override {
        g_calls.push_back(label + ".update");
        if (onUpdate) onUpdate();
    }
    void OnDisable() override { g_calls.push_back(label + ".disable"); }
    void OnDestroy() override { g_calls.push_back(label + ".destroy"); }
};

// Counts fixed steps, which need not match the number of frames: one frame can hold several of
// them or none.
struct Stepper : Component {
    TT_COMPONENT(Stepper)
    int steps = 0;
    void OnFixedStep() override { ++steps; }
};

// The label is set before AddComponent because OnCreate can run inside that call; set later, the
// first lines would read "r.create" and "r.enable". The object takes ownership, so the returned
// pointer is only for looking at the component.
Recorder* AddRecorder(GameObject* o, const std::string& label) {
    auto r = std::make_unique<Recorder>();
    r->label = label;
    return static_cast<Recorder*>(o->AddComponent(std::move(r)));
}

class ObjectTest : public ::testing::Test {
 protected:
    // The log is cleared after the reset, so anything that hooks write during the reset is dropped
    // too.
    void SetUp() override { World::Reset(); g_calls.clear(); }
    void TearDown() override { World::Reset(); }
    void Frame() { World::Frame(1.0f / 60.0f); }
};

using Calls = std::vector<std::string>;

TEST_F(ObjectTest, HooksRunInLifecycleOrder) {
    GameObject* o = GameObject::Create("o");
    AddRecorder(o, "a");
    EXPECT_EQ(g_calls, (Calls{"a.create", "a.enable"}));  // creation runs before AddComponent returns
    Frame();
    EXPECT_EQ(g_calls, (Calls{"a.create", "a.enable", "a.start", "a.update"}));
    g_calls.clear();
    o->SetActive(false);
    o->SetActive(true);
    Frame();
    EXPECT_EQ(g_calls, (Calls{"a.disable", "a.enable", "a.update"}));  // start runs once only
    g_calls.clear();
    Destroy(o);
    EXPECT_TRUE(g_calls.empty());  // deferred to the end of the frame
    Frame();
    // Destroy leaves the object live for the rest of the frame, so it still gets an update before
    // disable and destroy.
    EXPECT_EQ(g_calls, (Calls{"a.update", "a.disable", "a.destroy"}));
}

// A long stall (the tablet asleep, a slow file read) moves the game on by a third of a second at most,
// and the frames after it run at the normal pace: no jump, and no fast motion to catch up.
TEST_F(ObjectTest, AStallMovesTheGameOnALittleAndIsNotCaughtUp) {
    Stepper* s = GameObject::Create("o")->AddComponent<Stepper>();
    World::Frame(1.0f);
    // Compares the absolute clock, not a difference, so it relies on game time starting from zero
    // in each test.
    EXPECT_NEAR(Time::time(), Time::kMaxDeltaTime, 1e-4f);
    // Drops the steps run by the stall frame itself. The bound below then covers only the three
    // ordinary frames, and a backlog carried over would push the count past it.
    s->steps = 0;
    for (int i = 0; i < 3; ++i) Frame();
    EXPECT_LE(s->steps, 2) << "three frames of 1/60 s hold at most two physics steps of 1/50 s";
}

TEST_F(ObjectTest, InactiveObjectCreatesOnFirstActivation) {
    GameObject* o = GameObject::Create("o");
    // Must come before AddRecorder: on an active object the create and enable hooks would run at
    // once.
    o->SetActive(false);
    AddRecorder(o, "a");
    Frame();
    EXPECT_TRUE(g_calls.empty());
    o->SetActive(true);
    // Both hooks run inside SetActive, with no frame in between. Start is absent because it waits
    // for a frame.
    EXPECT_EQ(g_calls, (Calls{"a.create", "a.enable"}));
}

TEST_F(ObjectTest, RefReadsEmptyOnceTargetIsGone) {
    GameObject* o = GameObject::Create("o");
    Recorder* r = AddRecorder(o, "a");
    Ref<GameObject> ro(o);
    Ref<Recorder> rr(r);
    Ref<Component> rc(rr);
    EXPECT_TRUE(ro && rr && rc);
    // Refs to the object and to its component empty here, before any frame runs, including the one
    // converted to the base type.
    DestroyImmediate(o);
    EXPECT_FALSE(ro);
    EXPECT_FALSE(rr);
    EXPECT_FALSE(rc);
    EXPECT_TRUE(rr.IsDangling());
    EXPECT_EQ(Find("o"), nullptr);
    Frame();  // memory freed here; the Refs stay safe to test
    EXPECT_FALSE(ro);
}

TEST_F(ObjectTest, DestroyAfterDelayUsesGameTime) {
    GameObject* o = GameObject::Create("o");
    Ref<GameObject> ref(o);
    Destroy(o, 0.5f);
    // The two runs reach 0.45 s and then 0.55 s, 0.05 s either side of the deadline, so the result
    // does not hang on which frame lands on 0.5 s.
    World::Run(0.45f);
    EXPECT_TRUE(ref);
    World::Run(0.1f);
    EXPECT_FALSE(ref);
}

TEST_F(ObjectTest, DestroyingParentFromAChildHookIsSafe) {
    GameObject* parent = GameObject::Create("parent");
    GameObject* child = GameObject::Create("child");
    child->SetParent(parent);
    AddRecorder(parent, "p");
    Recorder* c = AddRecorder(child, "c");
    // The parent takes its child with it, so this destroys the very component whose OnUpdate is
    // still on the stack. The raw capture is enough because the child is gone after the first call
    // and cannot use the pointer again.
    c->onUpdate = [parent] { DestroyImmediate(parent); };
    g_calls.clear();
    Frame();
    // the child's update destroyed both; each hook ran exactly once
    EXPECT_EQ(std::count(g_calls.begin(), g_calls.end(), "c.destroy"), 1);
    EXPECT_EQ(std::count(g_calls.begin(), g_calls.end(), "p.destroy"), 1);
    EXPECT_EQ(Find("parent"), nullptr);
}

TEST_F(ObjectTest, PersistentObjectSurvivesSceneSwitch) {
    SceneManager::SetBuilder([](const std::string& name, std::string&) {
        auto s = std::make_unique<Scene>(name);
        // Naming the root after the scene lets the checks tell the content of "one" from that of
        // "two".
        s->AddRoot(std::make_unique<GameObject>("scenery-" + name));
        return s;
    });
    ASSERT_TRUE(SceneManager::LoadScene("one"));
    GameObject* keep = GameObject::Create("keep");
    GameObject* gone = GameObject::Create("gone");
    Ref<GameObject> rk(keep), rg(gone);
    // Has to precede the second load; "gone" is created alongside but not marked, as the control.
    DontDestroyOnLoad(keep);
    ASSERT_TRUE(SceneManager::LoadScene("two"));
    EXPECT_TRUE(rk);
    EXPECT_FALSE(rg);
    EXPECT_EQ(SceneManager::ActiveSceneName(), "two");
    EXPECT_NE(Find("scenery-two"), nullptr);
    EXPECT_EQ(Find("scenery-one"), nullptr);
    EXPECT_EQ(Find("keep"), keep);
}

TEST_F(ObjectTest, AsyncLoadHoldsActivationUntilAllowed) {
    SceneManager::SetBuilder([](const std::string& name, std::string&) { return std::make_unique<Scene>(name); });
    auto op = SceneManager::LoadSceneAsync("next");
    // Set before the first frame, so the load gets no chance to activate.
    op->allowSceneActivation = false;
    // Starts below zero so that a first progress of 0 passes the check that it never falls.
    float last = -1;
    for (int i = 0; i < 10; ++i) {
        Frame();
        EXPECT_GE(op->progress(), last);
        last = op->progress();
    }
    // Progress waits at 0.9 while activation is held back; the last tenth comes with the switch.
    EXPECT_FLOAT_EQ(op->progress(), 0.9f);
    EXPECT_FALSE(op->isDone());
    EXPECT_NE(SceneManager::ActiveSceneName(), "next");
    op->allowSceneActivation = true;
    Frame();
    EXPECT_TRUE(op->isDone());
    EXPECT_EQ(SceneManager::ActiveSceneName(), "next");
}

TEST_F(ObjectTest, FailedLoadKeepsCurrentScene) {
    SceneManager::SetBuilder([](const std::string&, std::string& error) {
        error = "missing";
        // A null scene is how the builder reports failure, with the reason in the error string.
        return std::unique_ptr<Scene>();
    });
    GameObject::Create("here");
    EXPECT_FALSE(SceneManager::LoadScene("nowhere"));
    EXPECT_NE(Find("here"), nullptr);
}

TEST_F(ObjectTest, FindByNamePathTagAndType) {
    GameObject* root = GameObject::Create("App");
    GameObject* a = GameObject::Create("MgrLevel");
    GameObject* b = GameObject::Create("MgrAudio");
    a->SetParent(root);
    b->SetParent(root);
    b->SetTag("Player");
    AddRecorder(b, "b");
    EXPECT_EQ(Find("App/MgrAudio"), b);
    // A bare name also matches a nested object, while a name with a slash is followed from parent
    // to child.
    EXPECT_EQ(Find("MgrLevel"), a);
    EXPECT_EQ(FindWithTag("Player"), b);
    EXPECT_EQ(FindObjectOfType<Recorder>(), b->GetComponent<Recorder>());
    EXPECT_EQ(root->GetChild(0), a);
    EXPECT_EQ(root->GetChild(1), b);
    // Children start in the order they were parented, a then b; index 0 moves b in front.
    b->SetSiblingIndex(0);
    EXPECT_EQ(root->GetChild(0), b);
    b->SetActive(false);
    EXPECT_EQ(Find("App/MgrAudio"), nullptr);  // inactive objects are not found
    EXPECT_EQ(FindObjectOfType<Recorder>(), nullptr);
    EXPECT_NE(FindObjectOfType<Recorder>(true), nullptr);
}

struct PoseCase {
    Vec3 parentPos, parentRot, parentScale, childLocal;
    Vec3 expectWorld;
};

TEST_F(ObjectTest, WorldAndLocalPoses) {
    // In the second case the parent's 90° turn takes the child's (1, 0, 0) to (0, 1, 0), and its
    // position makes that (10, 1, 0). In the third, scale alone gives (1·2, 1·3).
    const PoseCase cases[] = {
        {{0, 0, 0}, {0, 0, 0}, {1, 1, 1}, {1, 2, 0}, {1, 2, 0}},
        {{10, 0, 0}, {0, 0, 90}, {1, 1, 1}, {1, 0, 0}, {10, 1, 0}},
        {{0, 0, 0}, {0, 0, 0}, {2, 3, 1}, {1, 1, 0}, {2, 3, 0}},
        {{0, 0, 0}, {0, 180, 0}, {1, 1, 1}, {1, 0, 0}, {-1, 0, 0}},  // y = 180 mirrors
    };
    for (const auto& c : cases) {
        GameObject* p = GameObject::Create("p");
        GameObject* ch = GameObject::Create("c");
        p->transform().SetLocalPosition(c.parentPos);
        p->transform().SetLocalEulerAngles(c.parentRot);
        p->transform().SetLocalScale(c.parentScale);
        ch->SetParent(p, false);
        ch->transform().SetLocalPosition(c.childLocal);
        Vec3 w = ch->transform().position();
        EXPECT_NEAR(w.x, c.expectWorld.x, 1e-4);
        EXPECT_NEAR(w.y, c.expectWorld.y, 1e-4);
        // The way back must undo position, rotation and scale and give the child's local point
        // again.
        Vec3 back = p->transform().InverseTransformPoint(w);
        EXPECT_NEAR(back.x, c.childLocal.x, 1e-4);
        EXPECT_NEAR(back.y, c.childLocal.y, 1e-4);
        DestroyImmediate(p);
    }
}

TEST_F(ObjectTest, TheChainAsOneMatrixMapsPointsAsTransformPointDoes) {
    // a mirrored, tilted, unevenly scaled chain three deep, as a terrain under a moving platform
    GameObject* a = GameObject::Create("A");
    GameObject* b = GameObject::Create("B");
    GameObject* c = GameObject::Create("C");
    b->SetParent(a, false);
    c->SetParent(b, false);
    a->transform().SetLocalPosition({3, -2, 1});
    a->transform().SetLocalEulerAngles({0, 180, 30});
    a->transform().SetLocalScale({2, 0.5f, 1});
    b->transform().SetLocalPosition({-1, 4, 0});
    b->transform().SetLocalEulerAngles({0, 0, -75});
    b->transform().SetLocalScale({1, 3, 1});
    c->transform().SetLocalPosition({0.5f, 0.25f, -2});
    c->transform().SetLocalScale({-1, 1, 1});
    // Folds the poses of c, b and a into one transform, which must agree with walking the chain
    // point by point.
    const Affine m = c->transform().LocalToWorld();
    for (Vec3 p : {Vec3{0, 0, 0}, Vec3{1, 0, 0}, Vec3{0, 1, 0}, Vec3{-3.5f, 7, 2}, Vec3{100, -40, 0}}) {
        Vec3 want = c->transform().TransformPoint(p), got = m.Apply(p);
        // The tolerance grows with the value, as float error does: 0.001 near zero, about 0.1 at
        // 100.
        EXPECT_NEAR(got.x, want.x, 1e-3f * (1 + std::fabs(want.x)));
        EXPECT_NEAR(got.y, want.y, 1e-3f * (1 + std::fabs(want.y)));
        EXPECT_NEAR(got.z, want.z, 1e-3f * (1 + std::fabs(want.z)));
    }
}

TEST_F(ObjectTest, SetParentKeepsWorldOrLocal) {
    GameObject* p = GameObject::Create("p");
    p->transform().SetPosition({5, 5, 0});
    p->transform().SetEulerAngles({0, 0, 30});
    GameObject* a = GameObject::Create("a");
    a->transform().SetPosition({1, 2, 0});
    // Keeping the world pose means the local one is recomputed: under a parent turned by 30°, a
    // needs a local turn of -30° to still read 0.
    a->SetParent(p, true);
    EXPECT_NEAR(a->transform().position().x, 1, 1e-4);
    EXPECT_NEAR(a->transform().position().y, 2, 1e-4);
    EXPECT_NEAR(a->transform().eulerAngles().z, 0, 1e-3);
    GameObject* b = GameObject::Create("b");
    b->transform().SetPosition({1, 0, 0});
    // Here the local pose is kept, so b takes on the parent's 30° and its world position changes.
    b->SetParent(p, false);
    EXPECT_NEAR(b->transform().localPosition().x, 1, 1e-4);
    EXPECT_NEAR(b->transform().eulerAngles().z, 30, 1e-3);
    // back to the root keeping the world pose
    b->SetParent(nullptr, true);
    EXPECT_EQ(b->parent(), nullptr);
    EXPECT_NEAR(b->transform().eulerAngles().z, 30, 1e-3);
}

TEST_F(ObjectTest, EulerAnglesReadBackInZeroTo360) {
    // Two inputs lie outside the range: -90 has to come back as 270 and 450 as 90.
    const Vec3 cases[] = {{0, 0, -90}, {0, 0, 450}, {10, 20, 30}, {0, 180, 45}};
    for (Vec3 e : cases) {
        Quat q = Quat::Euler(e);
        Vec3 r = q.EulerAngles();
        for (float v : {r.x, r.y, r.z}) {
            EXPECT_GE(v, 0);
            EXPECT_LT(v, 360);
        }
        // Compares turned points, not angles, because different Euler triples can describe the
        // same rotation.
        Quat q2 = Quat::Euler(r);
        Vec3 p{1, 2, 3};
        Vec3 a = q * p, b = q2 * p;
        EXPECT_NEAR(a.x, b.x, 1e-4);
        EXPECT_NEAR(a.y, b.y, 1e-4);
        EXPECT_NEAR(a.z, b.z, 1e-4);
    }
}

TEST_F(ObjectTest, ParentingUnderInactiveParentDisables) {
    GameObject* p = GameObject::Create("p");
    p->SetActive(false);
    GameObject* c = GameObject::Create("c");
    AddRecorder(c, "c");
    g_calls.clear();
    c->SetParent(p);
    // The hook runs inside SetParent, though c's own active flag was never touched; an inactive
    // ancestor is enough.
    EXPECT_EQ(g_calls, (Calls{"c.disable"}));
    EXPECT_FALSE(c->activeInHierarchy());
    c->SetParent(nullptr);
    EXPECT_EQ(g_calls, (Calls{"c.disable", "c.enable"}));
}

}  // namespace
}  // namespace tt
