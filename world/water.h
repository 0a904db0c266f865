#pragma once
// Water on the maps: a row of spring columns ("nodes") across the water's width, drawn as a strip
// from the floor to each node's height. Springs pull the nodes back to rest, a spread passes part of
// each push to the neighbours, so a splash travels outwards as a wave. Waves come from idle crests that
// the water makes by itself and from bodies crossing the surface; bodies with a FloatingObject are
// held up and slowed. Only the nodes near the camera move.
//
// The water builds itself when it starts (CreateWater, then Init) and steps once per physics step.
// Vehicles learn that they are in water from the object's tag "Water" alone.
#include <memory>
#include <vector>

#include "platform/audio/audio.h"
#include "platform/core/object.h"
#include "platform/data/resources.h"
#include "platform/data/serialize.h"
#include "platform/physics/physics2d.h"

namespace tt {

class FloatingObject;
class MeshRenderer;

class Water : public Component {
    TT_COMPONENT(Water)
 public:
    enum class Type { Animation, Interaction };
    enum class Shape { Rectangle, BottomEllipse, RightHalfBottomEllipse, LeftHalfBottomEllipse, TopEllipse };

    Type _Type = Type::Interaction;
    Shape _Shape = Shape::Rectangle;
    Color _Color{0, 0, 0, 0};
    Vec2 _Size{0, 0};
    int _EdgeCount = 0;
    int _MaxActiveNodes = 200;
    float _Tension = 0.02f;
    float _Damping = 0.04f;
    float _Spread = 0.05f;
    int _IdleWaveNum = 0;
    float _IdleWaveForce = 0;
    float _IdleWavesSpeed = 0;       // nodes a second
    TemplateRef _Splash;             // the effect made at a splash
    float _SplashRate = 0.1f;
    ClipName _SplashAudio;
    ClipName _IntoWaterAudio;
    Vec2 _VelocityScale{1, 1};
    Vec2 _MaxVelocity{30, 30};
    bool _UsePhysics = true;
    float _Drag = 0.4f;
    float _AngularDrag = 0.1f;

    void OnStart() override;
    void OnFixedStep() override;
    void OnTriggerEnter2D(Collider2D& other) override;
    void OnTriggerExit2D(Collider2D& other) override;

    // Builds nodes, mesh, triggers and the warm-up from the settings.
    void CreateWater();
    // Run-time state from the built water.
    void Init();
    // A body moving with `velocity` (world units a second) crosses the surface at local x `xpos`.
    void Splash(float xpos, Vec2 velocity);
    // Removes every direct child named "Trigger", at once.
    void DestroyColiders();
    // One physics step of the surface (the update runs it, with the floating bodies after it).
    void StepSurface();

    static void Check(const Water& w, std::vector<DataFault>& out);

    // --- the built water (read by tests and the renderer)
    std::vector<float> _NodeXs, _NodeYs, _Velocities, _Accelerations, _Tops, _Bottoms;
    std::vector<Vec2> _ColliderPoints;
    int nodeFrom() const { return m_NodeFrom; }
    int nodeTo() const { return m_NodeTo; }
    float minX() const { return m_MinX; }
    float maxX() const { return m_MaxX; }
    const std::vector<float>& idleForces() const { return m_IdleForces; }
    size_t floatingCount() const { return m_FloatingObjects.size(); }
    bool built() const { return m_built; }

    void UpdateRange();
    void IdleWave();
    void WaveLaw();
    void UpdateWater();
    void BufferEdge();
    void WaterPhysics();

 private:
    void BuildRestProfile();
    void MakeEdgeTriggers();
    void PlaySplashSound(float volume);
    void MakeSplashEffect(int idx, float vx, float vy, float life);
    void PlayOnce(const std::string& clip, float volume);

    float m_Gravity = 9.81f;
    Ref<MeshRenderer> m_Mesh;
    std::vector<Ref<Rigidbody2D>> m_Rigidbodies;
    std::vector<Ref<FloatingObject>> m_FloatingObjects;
    std::vector<Ref<GameObject>> m_Colliders;
    int m_NodeCount = 0, m_NodeFrom = 0, m_NodeTo = 0;
    float m_MinX = 0, m_MaxX = 0, m_EdgeUnit = 0;
    float m_LastWaterAudioTime = -1e9f;
    float m_IdleWaveCounter = 0;
    int m_LastIdleWaveColumn = -1;
    std::vector<float> m_IdleForces;
    bool m_built = false;
};

// On each per-edge trigger of a water: a body entering or leaving the band splashes the surface.
class WaterDetector : public Component {
    TT_COMPONENT(WaterDetector)
 public:
    void OnStart() override;
    void OnTriggerEnter2D(Collider2D& other) override { Detect(other); }
    void OnTriggerExit2D(Collider2D& other) override { Detect(other); }

    Ref<Water> m_Water;

 private:
    void Detect(Collider2D& other);
};

// A body that floats: a box (`_Center`, `_Size` in the object's own frame) that the water holds up in
// proportion to how deep it is under, divided by `_Density`.
class FloatingObject : public Component {
    TT_COMPONENT(FloatingObject)
 public:
    Vec2 _Center{0, 0};
    Vec2 _Size{0, 0};
    float _Density = 1;
    float _SinikDepth = 0;
    bool _FixRotation = false;

    void OnStart() override;
    // The world position of the box's centre.
    Vec2 m_Pos() const;
    // A box without height or a density of 0 or less would make no sense of the buoyancy: such an
    // object is never floated.
    bool usable() const { return _Size.y > 0 && _Density > 0; }

    static void Check(const FloatingObject& f, std::vector<DataFault>& out);
};

TT_ENUM(Water::Type, Animation, Interaction)
TT_ENUM(Water::Shape, Rectangle, BottomEllipse, RightHalfBottomEllipse, LeftHalfBottomEllipse, TopEllipse)

}  // namespace tt
