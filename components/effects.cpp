/*
 * Gives scene objects small behaviours driven by engine callbacks; the components here do not call
 * one another. Sounds are started from animation clips, which find the methods by name in a table
 * filled at program start. Trigger events steer a skeleton's speed, and both handlers share one
 * record of who is inside, so that a vehicle with several colliders counts as one visit. The
 * others set blend modes at start, edit a terrain with the mouse or place an object again late in
 * each frame.
 */
#include "components/effects.h"

#include <sstream>

#include "components/collider2d_event.h"
#include "core/app.h"
#include "core/clips.h"
#include "core/driver_reactions.h"
#include "core/mgr_audio.h"
#include "core/mgr_tool.h"
#include "platform/anim/animation_clip.h"
#include "platform/core/log.h"
#include "platform/core/random.h"
#include "platform/data/registry.h"
#include "platform/render/camera.h"
#include "platform/ui/input.h"

namespace tt {

// ------------------------------------------------------------------------------------------ sounds

void AE_Audio::OnStart() { m_Sprite.Reset(GetComponent<SpriteRenderer>()); }

// False as well when the object has no SpriteRenderer, so the methods that ask this stay silent
// there while the others still play.
bool AE_Audio::Seen() const { return m_Sprite && m_Sprite->isVisible(); }

void AE_Audio::AE_DefaultPlayAudio(const std::string& audioName) {
    if (MgrAudio* a = App::MgrAudio()) a->Play(audioName, false, 1, 1);
}
void AE_Audio::AE_DefaultMultPlayAudio(const std::string& audioName) {
    if (MgrAudio* a = App::MgrAudio()) a->MultPlay(audioName, 1, 1);
}
void AE_Audio::AE_PlayAudio(const std::string& audioName) {
    if (Seen()) AE_DefaultPlayAudio(audioName);
}
void AE_Audio::AE_MultPlayAudio(const std::string& audioName) {
    if (Seen()) AE_DefaultMultPlayAudio(audioName);
}
void AE_Audio::AE_StopAudio(const std::string& audioName) {
    if (MgrAudio* a = App::MgrAudio()) a->Stop(audioName);
}
// Does not ask Seen(): the loop starts off screen too, and nothing here ends it when the sprite
// leaves the view. AE_StopAudio with the same name is its counterpart.
void AE_Audio::AE_PlayLoopAudio(const std::string& audioName) {
    if (MgrAudio* a = App::MgrAudio()) a->Play(audioName, true, 1, 1);
}

void AE_Audio::AE_PlayRandomAudio(const std::string& audioNames) {
    // Tested here because the chosen name goes to AE_DefaultMultPlayAudio, which does not ask.
    if (!Seen()) return;
    std::vector<std::string> names;
    std::string name;
    std::istringstream in(audioNames);
    while (std::getline(in, name, ' ')) names.push_back(name);  // two blanks in a row: an empty name
    if (names.empty()) return;
    // Three names need an index of 0 to 2, so this relies on Range leaving out its upper bound.
    AE_DefaultMultPlayAudio(names[Random::Range(0, static_cast<int>(names.size()))]);
}

// The constant exists for its initialiser, which runs once at program start and ties each event
// name to a method. Clips refer to the text, so when a method is renamed its string has to stay or
// the clips no longer find it.
static const bool kAudioEvents = [] {
    AnimationEvents::Register<AE_Audio>("AE_DefaultPlayAudio", &AE_Audio::AE_DefaultPlayAudio);
    AnimationEvents::Register<AE_Audio>("AE_DefaultMultPlayAudio", &AE_Audio::AE_DefaultMultPlayAudio);
    AnimationEvents::Register<AE_Audio>("AE_PlayAudio", &AE_Audio::AE_PlayAudio);
    AnimationEvents::Register<AE_Audio>("AE_MultPlayAudio", &AE_Audio::AE_MultPlayAudio);
    AnimationEvents::Register<AE_Audio>("AE_StopAudio", &AE_Audio::AE_StopAudio);
    AnimationEvents::Register<AE_Audio>("AE_PlayLoopAudio", &AE_Audio::AE_PlayLoopAudio);
    AnimationEvents::Register<AE_Audio>("AE_PlayRandomAudio", &AE_Audio::AE_PlayRandomAudio);
    return true;
}();

// ------------------------------------------------------------------------------------------ animator

void AutoAnimatorEnable::OnStart() {
    m_Animator.Reset(GetComponent<Animator>());
    if (!m_Animator) {
        LogWarning("AutoAnimatorEnable '" + gameObject().Path() + "': no Animator on the object; nothing to run");
        return;
    }
    // Starts paused; the two visibility callbacks switch it from here on. Where no Animator was
    // found their reference is empty and they do nothing.
    m_Animator->SetEnabled(false);
}

void AutoAnimatorEnable::OnBecameVisible() {
    if (Animator* a = m_Animator.get()) a->SetEnabled(true);
}

void AutoAnimatorEnable::OnBecameInvisible() {
    if (Animator* a = m_Animator.get()) a->SetEnabled(false);
}

// ------------------------------------------------------------------------------------------ skeleton

namespace {
// The vehicle a collider belongs to: its topmost object. A two-body truck counts once.
GameObject& Topmost(GameObject& o) {
    GameObject* top = &o;
    while (top->parent()) top = top->parent();
    return *top;
}

// Who is inside a trigger: one entry for each topmost object, with those of its colliders that are
// in. For a truck of two bodies A and B, Enter(A) is true, Enter(B) false, Exit(A) false and
// Exit(B) true, so a caller reacts once on arrival and once on leaving.
struct Visits {
    std::vector<std::pair<Ref<GameObject>, std::vector<Ref<Collider2D>>>> inside;
    // Drops colliders that were destroyed or disabled, then the entries this leaves empty. Without
    // it, a collider that went without an exit event would keep its vehicle counted as inside.
    void Prune() {
        for (auto& v : inside) std::erase_if(v.second, [](const Ref<Collider2D>& c) { return !c || !c->enabled(); });
        std::erase_if(inside, [](auto& v) { return !v.first || v.second.empty(); });
    }
    bool Enter(Collider2D& c) {
        // Comes first so that a stale entry of the same vehicle cannot make a new arrival look
        // like its second collider.
        Prune();
        GameObject& top = Topmost(c.gameObject());
        for (auto& v : inside)
            if (v.first.get() == &top) {
                v.second.emplace_back(&c);
                return false;
            }
        inside.push_back({Ref<GameObject>(&top), {Ref<Collider2D>(&c)}});
        return true;
    }
    bool Exit(Collider2D& c) {
        GameObject& top = Topmost(c.gameObject());
        for (auto& v : inside)
            if (v.first.get() == &top) {
                // Takes out every copy of c along with dead references, so a collider recorded
                // twice needs only one exit.
                std::erase_if(v.second, [&c](const Ref<Collider2D>& r) { return !r || r.get() == &c; });
                // Read before Prune, which may erase the very entry that v refers to.
                bool last = v.second.empty();
                Prune();
                return last;
            }
        // A collider whose vehicle has no entry, because it never entered or was pruned, is not a
        // last exit.
        return false;
    }
};
}  // namespace

void SkeletonPlay::OnStart() {
    _SA.Reset(GetComponent<SkeletonAnimation>());
    if (!_SA || !trigger) {
        // With both missing, the warning names the trigger.
        LogWarning("SkeletonPlay '" + gameObject().Path() + "', field '" + (trigger ? "_SA" : "trigger") +
                   "': " + (trigger ? "no SkeletonAnimation on the object" : "not set") + "; it does nothing");
        return;
    }
    // Both handlers hold this record, so it lives as long as either of them. They reach the
    // component through a Ref because the relay belongs to the trigger object, which may outlive
    // it.
    auto visits = std::make_shared<Visits>();
    Ref<SkeletonPlay> self(this);
    Collider2DEvent* relay = Collider2DEvent::Get(trigger.get());
    relay->Event_TriggerEnter2D.push_back([self, visits](GameObject&, Collider2D& other) {
        SkeletonPlay* s = self.get();
        // Enter stands last because it also records the collider: objects with another tag must
        // not get into the list. Further colliders of a vehicle already inside stop here too.
        if (!s || !other.gameObject().CompareTag("Player") || !visits->Enter(other)) return;
        if (SkeletonAnimation* sa = s->_SA.get()) sa->timeScale = kNearTimeScale;
        DriverReactions::RunHappy(*s);
        // The sound follows half a second after the reaction, and its clip is picked only then.
        App::MgrTool()->YieldMethod(0.5f, *s, [] {
            if (MgrAudio* a = App::MgrAudio()) a->Play(clips::monster.Pick(), false, 1, 1);
        });
    });
    relay->Event_TriggerExit2D.push_back([self, visits](GameObject&, Collider2D& other) {
        SkeletonPlay* s = self.get();
        if (!s || !other.gameObject().CompareTag("Player") || !visits->Exit(other)) return;
        if (SkeletonAnimation* sa = s->_SA.get()) sa->timeScale = kAwayTimeScale;
    });
}

// ------------------------------------------------------------------------------------------ blend modes

void ApplyCustomShader::OnStart() {
    std::vector<Renderer*> renderers = gameObject().GetComponents<Renderer>();
    // Pairs by index up to the shorter list: with two names and three renderers, the third keeps
    // its mode.
    for (size_t i = 0; i < m_Shaders.size() && i < renderers.size(); ++i) {
        std::string name = m_Shaders[i];
        // Makes "Additive" match too. The cast to unsigned char is needed because tolower is
        // undefined for negative char values other than EOF.
        for (char& ch : name) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
        if (name == "alpha") renderers[i]->blendMode = BlendMode::Alpha;
        else if (name == "additive") renderers[i]->blendMode = BlendMode::Additive;
        else
            LogWarning("ApplyCustomShader '" + gameObject().Path() + "', field 'm_Shaders': no shader '" + m_Shaders[i] +
                       "' (there are \"alpha\" and \"additive\"); the renderer is left as it was");
    }
}

// ------------------------------------------------------------------------------------------ terrain aid

void ProceduralInsert::OnUpdate() {
    PathTerrain* t = terrain.get();
    Camera* cam = Camera::main();
    if (!t || !cam) return;
    if (Input::GetMouseButtonDown(0)) {
        Vec2 m = Input::mousePosition();
        Ray ray = cam->ScreenPointToRay({m.x, m.y, 0});
        if (ray.direction.z == 0) return;
        // How far along the ray the plane z = 0 lies: from z = -10 with a direction z of 0.5 it is
        // 20. A direction z of 0 runs parallel to the plane and would divide by zero, so it has
        // left above; a negative result means the plane is behind the ray's start.
        float along = -ray.origin.z / ray.direction.z;
        if (along < 0) return;
        Vec3 hit = ray.GetPoint(along);
        Vec3 origin = t->transform().position();
        // Points are stored relative to the terrain. Only its position is taken off, so this
        // expects a terrain without rotation or scale.
        t->AddAutoPoint({hit.x - origin.x, hit.y - origin.y});
        t->Rebuild();
    }
    if (Input::GetMouseButtonDown(1)) {
        // Back to a rectangle 32 wide and 8 high around the terrain's origin. It comes after the
        // left button, so it wins when both go down in one frame.
        t->ClearPoints();
        t->points = {{-16, 4}, {16, 4}, {16, -4}, {-16, -4}};
        t->Rebuild();
    }
}

// ------------------------------------------------------------------------------------------ view anchor

void ViewAnchor::OnLateUpdate() { Place(); }

void ViewAnchor::Place() {
    Camera* cam = Camera::main();
    if (!cam) return;
    Vec3 c = cam->transform().position();
    // The perspective case expects a camera looking along +z: at z = -12 the depth is 12, which
    // ends at z = 0. In an orthographic view looking that way x and y do not depend on the depth,
    // so a fixed value will do.
    float depth = cam->orthographic ? 10.0f : -c.z;  // to the play field at z = 0
    Vec3 p = cam->ViewportToWorldPoint({viewport.x, viewport.y, depth});
    transform().SetPosition({p.x, p.y, cam->orthographic ? transform().position().z : 0});
}

// The registrations name the fields that data can set. m_Sprite, m_Animator and _SA are not among
// them, as OnStart finds them on the object itself.
TT_REGISTER_COMPONENT(AE_Audio) {}
TT_REGISTER_COMPONENT(AutoAnimatorEnable) {}
TT_REGISTER_COMPONENT(SkeletonPlay) { t.Field("trigger", &SkeletonPlay::trigger); }
TT_REGISTER_COMPONENT(ApplyCustomShader) { t.Field("m_Shaders", &ApplyCustomShader::m_Shaders); }
TT_REGISTER_COMPONENT(ProceduralInsert) { t.Field("terrain", &ProceduralInsert::terrain); }
TT_REGISTER_COMPONENT(ViewAnchor) { t.Field("viewport", &ViewAnchor::viewport); }

}  // namespace tt
