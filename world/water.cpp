/*
 * Simulates a strip of water as a row of spring nodes, draws it as a mesh, and makes bodies splash
 * and float in it. OnStart checks the settings, CreateWater builds nodes, mesh and edge triggers,
 * and Init prepares the window of nodes near the camera. In a fixed step UpdateRange picks that
 * window, IdleWave and WaveLaw move the nodes in it, and UpdateWater copies them to the mesh. The
 * edge triggers report bodies to Splash, which kicks one node and leaves the spreading to later
 * steps.
 */
#include "world/water.h"

#include <algorithm>
#include <cmath>

#include "platform/core/log.h"
#include "platform/core/random.h"
#include "platform/core/time.h"
#include "platform/data/registry.h"
#include "platform/render/camera.h"
#include "platform/render/mesh_renderer.h"
#include "platform/render/particles.h"

namespace tt {

namespace {
// The edge buffer touches six nodes at each end.
constexpr int kMinEdges = 5;
constexpr int kSpreadPasses = 8;
// Steps run inside CreateWater so that the waves are already moving when the water first shows.
constexpr int kWarmUpSteps = 60;

// Rounds to the nearest whole number, halves to the even one.
int Nearest(float v) { return static_cast<int>(std::nearbyint(v)); }
// The depth of an ellipse below its rim at `fraction` (−1..1) of its half-width. Rounding can push the
// fraction a hair past 1 at the ends: the depth is 0 there, never NaN.
float EllipseDepth(float h, float fraction) { return std::sqrt(std::max(0.0f, h * h - (h * fraction) * (h * fraction))); }
}  // namespace

// ------------------------------------------------------------------------------------------- start

void Water::Check(const Water& w, std::vector<DataFault>& out) {
    if (w._EdgeCount < kMinEdges)
        out.push_back({"_EdgeCount", "must be at least " + std::to_string(kMinEdges) + ", got " + std::to_string(w._EdgeCount)});
    if (!(w._Size.x > 0) || !(w._Size.y > 0))
        out.push_back({"_Size", "width and height must be above 0, got " + Codec<Vec2>::Text(w._Size)});
    if (w._MaxActiveNodes < 1)
        out.push_back({"_MaxActiveNodes", "must be at least 1, got " + std::to_string(w._MaxActiveNodes)});
}

void Water::OnStart() {
    std::vector<DataFault> faults;
    Check(*this, faults);
    // m_built stays false here, so OnFixedStep and Splash return at once and never touch the empty
    // node arrays.
    if (!faults.empty()) {
        // one error; the map plays on with still, empty water
        std::string what;
        for (auto& f : faults) what += (what.empty() ? "" : "; ") + f.field + " " + f.what;
        LogError("Water '" + gameObject().Path() + "': " + what + "; the water stays flat");
        return;
    }
    CreateWater();
    Init();
}

void Water::CreateWater() {
    const int E = _EdgeCount;
    const int N = E + 1;
    const float W = _Size.x;
    m_NodeCount = N;
    m_IdleForces.assign(N, 0);
    DestroyColiders();
    _NodeXs.assign(N, 0);
    _NodeYs.assign(N, 0);
    _Velocities.assign(N, 0);
    _Accelerations.assign(N, 0);
    _Tops.assign(N, 0);
    _Bottoms.assign(N, 0);
    m_Colliders.assign(E, {});
    // Nodes run evenly from -W/2 to W/2: a width of 10 with 5 edges gives -5, -3, -1, 1, 3, 5.
    for (int i = 0; i < N; ++i) _NodeXs[i] = -W / 2 + W * static_cast<float>(i) / static_cast<float>(E);
    // The warm-up below runs without UpdateRange, so the window is opened to all nodes by hand.
    m_NodeFrom = 0;
    m_NodeTo = N;
    BuildRestProfile();

    // the drawn strip: a pair of vertices a node, lighter at the surface than at the floor
    MeshRenderer* renderer = GetComponent<MeshRenderer>();
    if (!renderer) renderer = gameObject().AddComponent<MeshRenderer>();
    m_Mesh.Reset(renderer);
    Mesh& mesh = renderer->mesh;
    mesh.Clear();
    Color deep{_Color.r * 0.7f, _Color.g * 0.75f, _Color.b * 0.85f, std::min(1.0f, _Color.a + 0.1f)};
    // Node j owns vertex 2j at the floor and 2j + 1 at the surface; UpdateWater writes by the same
    // rule.
    for (int j = 0; j < N; ++j) {
        mesh.vertices.push_back({_NodeXs[j], _Bottoms[j], 0});
        mesh.vertices.push_back({_NodeXs[j], _NodeYs[j], 0});
        mesh.colors.push_back(deep);
        mesh.colors.push_back(_Color);
    }
    for (int k = 0; k < E; ++k)
        for (int v : {2 * k, 2 * k + 1, 2 * k + 2, 2 * k + 2, 2 * k + 1, 2 * k + 3}) mesh.triangles.push_back(v);
    renderer->color = {1, 1, 1, 1};
    MakeEdgeTriggers();
    m_built = true;

    // IdleWave does nothing with fewer than ten nodes a wave, so there is no motion to warm up: 3
    // waves need 30 nodes.
    if (_IdleWaveNum * 10 > N) return;
    for (int s = 0; s < kWarmUpSteps; ++s) {
        IdleWave();
        WaveLaw();
        UpdateWater();
    }
    if (_Type == Type::Animation) DestroyColiders();
}

// Sets the rest height and floor of each node, and the trigger that notices floating objects. With
// W = 10 and H = 4, BottomEllipse has its floor at -2 in the middle and at 2, level with the
// surface, at both ends. RightHalfBottomEllipse is deepest at the left end, LeftHalfBottomEllipse
// at the right; TopEllipse domes the surface over a flat floor.
void Water::BuildRestProfile() {
    const int N = m_NodeCount, E = N - 1;
    const float W = _Size.x, H = _Size.y;
    for (int i = 0; i < N; ++i) {
        float u = W * static_cast<float>(i) / static_cast<float>(E), x = _NodeXs[i];
        float top = H / 2, bottom = -H / 2;
        switch (_Shape) {
            case Shape::Rectangle: break;
            case Shape::BottomEllipse: bottom = H / 2 - EllipseDepth(H, x / (W / 2)); break;
            case Shape::RightHalfBottomEllipse: bottom = H / 2 - EllipseDepth(H, u / W); break;
            case Shape::LeftHalfBottomEllipse: bottom = H / 2 - EllipseDepth(H, (u - W) / W); break;
            case Shape::TopEllipse: top = -H / 2 + EllipseDepth(H, x / (W / 2)); break;
        }
        _Tops[i] = top;
        _Bottoms[i] = bottom;
        _NodeYs[i] = top;
    }
    if (_Shape == Shape::TopEllipse) {
        _ColliderPoints.clear();
        for (int i = 0; i < N; ++i) _ColliderPoints.push_back({_NodeXs[i], _NodeYs[i]});
        auto* poly = GetComponent<PolygonCollider2D>();
        if (!poly) poly = gameObject().AddComponent<PolygonCollider2D>();
        poly->isTrigger = true;
        poly->SetPoints(_ColliderPoints);
    } else {
        auto* box = GetComponent<BoxCollider2D>();
        if (!box) box = gameObject().AddComponent<BoxCollider2D>();
        box->isTrigger = true;
        box->size = {W, H};
        box->offset = {0, 0};
        box->Rebuild();
    }
}

// Lays one trigger along each edge. With W = 10 and 5 edges, trigger 0 sits at x = -4 and is
// scaled to 2 wide. They are children of the water, so their local x is in the same space as
// _NodeXs, which Detect relies on.
void Water::MakeEdgeTriggers() {
    const int E = m_NodeCount - 1;
    const float W = _Size.x;
    for (int k = 0; k < E; ++k) {
        GameObject* trigger = GameObject::Create("Trigger");
        trigger->SetParent(&gameObject(), false);
        trigger->transform().SetLocalPosition(
            {-W / 2 + W * (static_cast<float>(k) + 0.5f) / static_cast<float>(E), _Tops[k] - 0.5f, 0});
        trigger->transform().SetLocalScale({W / static_cast<float>(E), 1, 1});
        auto box = std::make_unique<BoxCollider2D>();
        box->isTrigger = true;
        trigger->AddComponent(std::move(box));
        trigger->AddComponent<WaterDetector>()->m_Water.Reset(this);
        m_Colliders[k].Reset(trigger);
    }
}

// Collects first and destroys afterwards, because removing a child during the walk would shift the
// indices. It goes by name, so a child from the map called "Trigger" is removed too.
void Water::DestroyColiders() {
    std::vector<GameObject*> doomed;
    for (int i = 0; i < gameObject().childCount(); ++i)
        if (GameObject* child = gameObject().GetChild(i); child->name() == "Trigger") doomed.push_back(child);
    for (GameObject* child : doomed) DestroyImmediate(child);
}

// Needs the node positions from CreateWater. The limits reach half a window past both ends: nodes
// from -5 to 5, one unit apart, with _MaxActiveNodes = 4 give -7 and 7.
void Water::Init() {
    m_Gravity = std::abs(Physics2D::gravity().y);
    m_NodeCount = _EdgeCount + 1;
    m_IdleForces.assign(m_NodeCount, 0);
    m_EdgeUnit = _NodeXs[1] - _NodeXs[0];
    m_MinX = _NodeXs.front() - m_EdgeUnit * static_cast<float>(_MaxActiveNodes) / 2;
    m_MaxX = _NodeXs.back() + m_EdgeUnit * static_cast<float>(_MaxActiveNodes) / 2;
    // the window starts empty and is set by the first step
    m_NodeFrom = m_NodeTo = 0;
}

// -------------------------------------------------------------------------------------------- step

void Water::OnFixedStep() {
    if (!m_built) return;
    StepSurface();
    if (_UsePhysics && _Type == Type::Interaction) WaterPhysics();
}

void Water::StepSurface() {
    UpdateRange();
    IdleWave();
    WaveLaw();
    UpdateWater();
}

void Water::UpdateRange() {
    const int N = m_NodeCount;
    Camera* camera = Camera::main();
    if (!camera) {
        m_NodeFrom = 0, m_NodeTo = N;
        return;
    }
    float c = transform().InverseTransformPoint(camera->transform().position()).x;
    if (c < m_MinX || c > m_MaxX) {
        m_NodeFrom = m_NodeTo = 0;
    } else if (N < _MaxActiveNodes) {
        m_NodeFrom = 0, m_NodeTo = N;
    } else {
        float half = static_cast<float>(_MaxActiveNodes) * m_EdgeUnit / 2;
        // The window excludes m_NodeTo itself. Nodes from -50 to 50, one unit apart, with
        // _MaxActiveNodes = 20 and the camera at 0 give 40 to 60; near an end the clamp cuts it
        // short.
        m_NodeFrom = std::clamp(Nearest((c - half - _NodeXs[0]) / m_EdgeUnit), 0, N);
        m_NodeTo = std::clamp(Nearest((c + half - _NodeXs[0]) / m_EdgeUnit), 0, N);
    }
}

// Sends _IdleWaveNum crests to the right, one in each stretch of s nodes. A column is pushed for
// one step only, when the counter enters it, as the forces are cleared each time. With 101 nodes
// and 2 waves s is 50, so column 7 pushes nodes 7 and 57. The column never passes s - 1, which
// keeps the index inside the array.
void Water::IdleWave() {
    const int N = m_NodeCount;
    if (_IdleWaveNum < 1 || _IdleWaveNum * 10 > N || !(_IdleWaveForce > 0)) return;
    const int s = N / _IdleWaveNum;
    std::fill(m_IdleForces.begin(), m_IdleForces.end(), 0.0f);
    // a crest that ran backwards would leave the surface: a negative speed stands still
    float speed = std::max(0.0f, _IdleWavesSpeed);
    float target = static_cast<float>(s - 1);
    m_IdleWaveCounter = std::min(target, m_IdleWaveCounter + Time::fixedDeltaTime() * speed);
    int col = static_cast<int>(m_IdleWaveCounter);
    if (col != m_LastIdleWaveColumn) {
        // WaveLaw negates the sum this goes into, so a negative force lifts the node.
        for (int k = 0; k < _IdleWaveNum; ++k) m_IdleForces[col + k * s] -= _IdleWaveForce;
        m_LastIdleWaveColumn = col;
    }
    // The equality holds exactly, because std::min returns target itself once it is reached.
    if (m_IdleWaveCounter == target) m_IdleWaveCounter = 0;
}

// Moves the nodes in the window as damped springs about their rest height, then lets neighbours
// level out. No time step enters, so _Tension, _Damping and _Spread count per fixed step, and
// another step rate changes the speed of the waves. A resting-speed node 1 above its rest height
// with _Tension 0.02 gets a velocity of -0.02, which first moves it in the next step.
void Water::WaveLaw() {
    const int N = m_NodeCount, from = m_NodeFrom, to = m_NodeTo;
    for (int i = from; i < to; ++i) {
        float a = -(_Tension * (_NodeYs[i] - _Tops[i]) + _Velocities[i] * _Damping + m_IdleForces[i]);
        _Accelerations[i] = a;
        _NodeYs[i] += _Velocities[i];
        _Velocities[i] += a;
    }
    std::vector<float> L(N, 0), R(N, 0);
    for (int pass = 0; pass < kSpreadPasses; ++pass) {
        // Takes the height differences before the next loop changes heights, so the direction of
        // the walk does not matter. With _Spread 0.1, a node 1 above its left neighbour raises
        // that neighbour by 0.1, while the neighbour's own negative difference lowers the node by
        // 0.1.
        for (int i = from; i < to; ++i) {
            if (i > 0) {
                L[i] = _Spread * (_NodeYs[i] - _NodeYs[i - 1]);
                // The neighbour just outside the window is not stepped; zeroing its velocity keeps
                // speed from piling up there until the window moves over it.
                if (i == from) _Velocities[i - 1] = 0;
                else _Velocities[i - 1] += L[i];
            }
            if (i < N - 1) {
                R[i] = _Spread * (_NodeYs[i] - _NodeYs[i + 1]);
                if (i == to - 1) _Velocities[i + 1] = 0;
                else _Velocities[i + 1] += R[i];
            }
        }
        for (int i = from; i < to; ++i) {
            if (i > 0) _NodeYs[i - 1] += L[i];
            if (i < N - 1) _NodeYs[i + 1] += R[i];
        }
    }
}

void Water::UpdateWater() {
    if (MeshRenderer* renderer = m_Mesh.get()) {
        auto& v = renderer->mesh.vertices;
        for (int i = m_NodeFrom; i < m_NodeTo && 2 * i + 1 < static_cast<int>(v.size()); ++i) {
            v[2 * i] = {_NodeXs[i], _Bottoms[i], 0};
            v[2 * i + 1] = {_NodeXs[i], _NodeYs[i], 0};
        }
    }
    BufferEdge();
}

// Flattens the waves towards both ends. Each step multiplies the deviation from rest by i/6, so
// the end node stays at rest and the fourth keeps half. This happens whatever the window is.
void Water::BufferEdge() {
    const int N = m_NodeCount;
    for (int i = 0; i <= 5 && i < N; ++i) {
        float f = static_cast<float>(i) / 6.0f;
        _NodeYs[i] = _Tops[i] + (_NodeYs[i] - _Tops[i]) * f;
        int j = N - 1 - i;
        _NodeYs[j] = _Tops[j] + (_NodeYs[j] - _Tops[j]) * f;
    }
}

// ----------------------------------------------------------------------------------------- splashes

void Water::Splash(float xpos, Vec2 velocity) {
    if (_Type == Type::Animation || !m_built) return;
    Vec2 v = velocity * 0.1f;
    // Speeds are cut to a tenth, scaled, then limited to a twentieth of _MaxVelocity: with a scale
    // of 1 and a maximum of 10, falling at 20 gives -2, limited to -0.5.
    float vx = std::clamp(v.x * _VelocityScale.x, -0.05f * _MaxVelocity.x, 0.05f * _MaxVelocity.x);
    float vy = std::clamp(v.y * _VelocityScale.y, -0.05f * _MaxVelocity.y, 0.05f * _MaxVelocity.y);
    const int N = m_NodeCount;
    float x0 = _NodeXs.front(), xn = _NodeXs.back();
    if (!(xpos >= x0 && xpos <= xn)) return;
    int idx = std::clamp(Nearest((xpos - x0) / (xn - x0) * static_cast<float>(N - 1)), 0, N - 1);
    // The vertical part keeps its sign, so a falling body pushes the surface down, whereas
    // sideways motion lifts it in either direction.
    _Velocities[idx] += 0.8f * vy + 0.2f * std::abs(vx);
    if (!_Splash || !(Random::Range(0.0f, 1.0f) < _SplashRate)) return;
    // Harder hits last longer: vx = 0.1 and vy = -0.5 give 0.2 + 0.5 + 2 = 2.7 seconds. Half of
    // that is the volume, which PlayOnce caps at 1.
    float life = 2 * std::abs(vx) + 0.5f + 4 * std::abs(vy);
    MeshRenderer* renderer = m_Mesh.get();
    if (renderer && renderer->isVisible() && !_SplashAudio.empty() &&
        Time::time() - m_LastWaterAudioTime > Random::Range(0.15f, 0.3f)) {
        PlayOnce(_SplashAudio, 0.5f * life);
        m_LastWaterAudioTime = Time::time();
    }
    MakeSplashEffect(idx, vx, vy, life);
}

void Water::MakeSplashEffect(int idx, float vx, float vy, float life) {
    GameObject* effect = Instantiate(*_Splash, &gameObject());
    if (!effect) return;
    effect->transform().SetPosition(transform().TransformPoint({_NodeXs[idx], _NodeYs[idx] - 0.5f, 0}));
    effect->transform().SetEulerAngles({std::clamp(45 * vx, -75.0f, 75.0f) - 90, 90, -90});
    MeshRenderer* renderer = m_Mesh.get();
    for (ParticleSystem* ps : effect->GetComponentsInChildren<ParticleSystem>()) {
        ps->startColor = _Color;
        float speed = std::abs(2.5f * vy) + 1;
        ps->startSpeed = speed * speed + 5;
        ps->startLifetime = life;
        if (renderer) {
            ps->sortingLayerName = renderer->sortingLayerName;
            ps->sortingOrder = renderer->sortingOrder;
        }
        ps->Play();
    }
    Destroy(effect, life);
}

// A sound of the water's own, not through the audio manager: splashes overlap and fade on their own.
void Water::PlayOnce(const std::string& clip, float volume) {
    auto asset = Resources::Load<AudioClip>("Audios/" + clip);
    if (!asset) return;  // warned by the loader
    GameObject* holder = GameObject::Create("Audio:" + clip);
    holder->SetParent(&gameObject(), false);
    auto source = std::make_unique<AudioSource>();
    source->playOnAwake = false;
    source->clip = asset;
    source->volume = std::min(1.0f, volume);
    AudioSource* raw = source.get();
    holder->AddComponent(std::move(source));
    raw->Play();
    Destroy(holder, asset->length());
}

// ---------------------------------------------------------------------------------------- floating

void Water::OnTriggerEnter2D(Collider2D& other) {
    GameObject& o = other.gameObject();
    FloatingObject* f = o.GetComponent<FloatingObject>();
    Rigidbody2D* body = o.GetComponent<Rigidbody2D>();
    if (!f || !body || !f->usable()) return;
    // An object with several colliders can enter more than once but must be listed once, or it
    // would be lifted twice.
    if (std::find(m_FloatingObjects.begin(), m_FloatingObjects.end(), f) != m_FloatingObjects.end()) return;
    if (_Type == Type::Interaction && !_IntoWaterAudio.empty())
        PlayOnce(_IntoWaterAudio, 0.05f * body->velocity().Length());
    // Entry k of both lists is the same object, so they are filled and erased together.
    m_Rigidbodies.emplace_back(body);
    m_FloatingObjects.emplace_back(f);
}

void Water::OnTriggerExit2D(Collider2D& other) {
    FloatingObject* f = other.gameObject().GetComponent<FloatingObject>();
    if (!f) return;
    for (size_t k = 0; k < m_FloatingObjects.size(); ++k)
        if (m_FloatingObjects[k].get() == f) {
            m_FloatingObjects.erase(m_FloatingObjects.begin() + static_cast<long>(k));
            m_Rigidbodies.erase(m_Rigidbodies.begin() + static_cast<long>(k));
            return;
        }
}

// Pushes the listed objects by buoyancy, drag and torque. The level s is the top of the water's
// box, not the moving surface. With s = 0, a centre at 0, a height of 2 and _SinikDepth 0, under
// is 0.5; at _Density 0.5 the lift then equals the weight, so the object settles with half its
// height sunk.
void Water::WaterPhysics() {
    float s = transform().TransformPoint({_Size.x / 2, _Size.y / 2, 0}).y;
    for (size_t k = 0; k < m_FloatingObjects.size(); ++k) {
        Rigidbody2D* b = m_Rigidbodies[k].get();
        FloatingObject* f = m_FloatingObjects[k].get();
        if (!b || !f || !f->usable()) continue;
        Vec2 p = f->m_Pos();
        float under = std::clamp((s - (p.y - f->_Size.y / 2) - f->_SinikDepth) / f->_Size.y, 0.0f, 1.0f);
        float mass = b->GetMass();
        Vec2 buoyancy{0, under * mass * b->gravityScale * m_Gravity / f->_Density};
        Vec2 drag = b->velocity() * (-_Drag * mass);
        b->AddForce(buoyancy + drag);
        if (f->_FixRotation) {
            // Brings the angle into -180 to 180 so that the torque turns the shorter way: 350
            // becomes -10 and is pushed forward by 10 times the mass.
            float z = std::fmod(b->rotation(), 360.0f);
            if (z < 0) z += 360;
            if (z > 180) z -= 360;
            b->AddTorque(-z * mass);
        }
        b->AddTorque(-(b->angularVelocity() * _AngularDrag));
    }
}

// ------------------------------------------------------------------------------------ the others

void WaterDetector::OnStart() {
    if (GameObject* parent = gameObject().parent()) m_Water.Reset(parent->GetComponent<Water>());
}

void WaterDetector::Detect(Collider2D& other) {
    Rigidbody2D* body = other.attachedRigidbody();
    if (!body || !m_Water) return;
    // Passes the centre of the trigger, not the point of contact.
    m_Water->Splash(transform().localPosition().x, body->velocity());
}

void FloatingObject::Check(const FloatingObject& f, std::vector<DataFault>& out) {
    if (!(f._Size.y > 0)) out.push_back({"_Size", "the height must be above 0, got " + Codec<Vec2>::Text(f._Size)});
    if (!(f._Density > 0)) out.push_back({"_Density", "must be above 0, got " + FormatNumber(f._Density)});
}

// Only reports; the object is kept from floating by the usable() tests in OnTriggerEnter2D and
// WaterPhysics.
void FloatingObject::OnStart() {
    std::vector<DataFault> faults;
    Check(*this, faults);
    for (auto& fault : faults)
        LogWarning("FloatingObject '" + gameObject().Path() + "', field '" + fault.field + "': " + fault.what +
                   "; it does not float");
}

// Goes through the transform, so an off-centre _Center turns with the object.
Vec2 FloatingObject::m_Pos() const { return transform().TransformPoint({_Center.x, _Center.y, 0}).xy(); }

TT_REGISTER_COMPONENT(Water) {
    t.Field("_Type", &Water::_Type);
    t.Field("_Shape", &Water::_Shape);
    t.Field("_Color", &Water::_Color);
    t.Field("_Size", &Water::_Size);
    t.Field("_EdgeCount", &Water::_EdgeCount);
    t.Field("_MaxActiveNodes", &Water::_MaxActiveNodes);
    t.Field("_Tension", &Water::_Tension);
    t.Field("_Damping", &Water::_Damping);
    t.Field("_Spread", &Water::_Spread);
    t.Field("_IdleWaveNum", &Water::_IdleWaveNum);
    t.Field("_IdleWaveForce", &Water::_IdleWaveForce);
    t.Field("_IdleWavesSpeed", &Water::_IdleWavesSpeed);
    t.Field("_Splash", &Water::_Splash);
    t.Field("_SplashRate", &Water::_SplashRate);
    t.Field("_SplashAudio", &Water::_SplashAudio);
    t.Field("_IntoWaterAudio", &Water::_IntoWaterAudio);
    t.Field("_VelocityScale", &Water::_VelocityScale);
    t.Field("_MaxVelocity", &Water::_MaxVelocity);
    t.Field("_UsePhysics", &Water::_UsePhysics);
    t.Field("_Drag", &Water::_Drag);
    t.Field("_AngularDrag", &Water::_AngularDrag);
    t.Check(&Water::Check);
}

TT_REGISTER_COMPONENT(WaterDetector) {}

TT_REGISTER_COMPONENT(FloatingObject) {
    t.Field("_Center", &FloatingObject::_Center);
    t.Field("_Size", &FloatingObject::_Size);
    t.Field("_Density", &FloatingObject::_Density);
    t.Field("_SinikDepth", &FloatingObject::_SinikDepth);
    t.Field("_FixRotation", &FloatingObject::_FixRotation);
    t.Check(&FloatingObject::Check);
}

}  // namespace tt
