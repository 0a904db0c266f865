#pragma once
// Particle effects: smoke, splashes, sparks, paint spray.
//
// While playing, an effect emits `rateOverTime` particles a second plus its bursts, for `duration`
// seconds (again and again when looping). Each particle starts with the start speed, colour, lifetime
// and size, falls with `gravityModifier` × the world's gravity, fades by its colour over lifetime and
// dies when its lifetime is up. Every setting may change while it plays; new particles take the new
// values. Draws use the seeded game Random, so a seeded run repeats exactly.
//
// Particles keep moving while the effect is off screen (a splash that scrolls back into view is
// where it should be); the effect is visible while any live particle is inside a camera's view.
//
// Shapes: Point sends particles out in every direction of the object's x-y plane; Cone along the
// object's forward axis (+z, as the splash effects are turned) within `angle` of it, from a disc of
// `radius`; Circle outward in the x-y plane from a disc of `radius`; Box along +z from anywhere in a
// box of `boxSize`.
#include <memory>
#include <vector>

#include "platform/render/render.h"
#include "platform/data/serialize.h"

namespace tt {

enum class ParticleShape { Point, Cone, Circle, Box };
TT_ENUM(ParticleShape, Point, Cone, Circle, Box)
enum class SimulationSpace { Local, World };
TT_ENUM(SimulationSpace, Local, World)

struct ParticleBurst {
    float time = 0;  // seconds into each cycle
    int count = 10;
    constexpr bool operator==(const ParticleBurst&) const = default;
};
// In scene data: {"time": 0.5, "count": 20}.
template <>
struct Codec<ParticleBurst> {
    static bool Read(const nlohmann::json& in, ParticleBurst& out, ReadContext& ctx);
    static void Write(const ParticleBurst& value, WriteContext& ctx, nlohmann::json& out);
    static std::string Text(const ParticleBurst& value);
};

class ParticleSystem : public Renderer {
    TT_COMPONENT(ParticleSystem)
 public:
    float duration = 5;
    bool looping = true;
    bool playOnAwake = true;
    float startLifetime = 5;
    float startSpeed = 5;
    float startSize = 1;
    Color startColor;
    float gravityModifier = 0;
    float rateOverTime = 10;
    std::vector<ParticleBurst> bursts;  // in each cycle
    int maxParticles = 1000;
    ParticleShape shape = ParticleShape::Cone;
    float angle = 25;  // cone half-angle, degrees
    float radius = 1;
    Vec3 boxSize{1, 1, 1};
    SimulationSpace simulationSpace = SimulationSpace::Local;
    std::shared_ptr<Sprite> sprite;  // null: a soft round dot
    Color endColor{1, 1, 1, 0};      // colour over lifetime: multiplies from white to this (fade out)

    void OnStart() override;
    void OnUpdate() override;

    void Play();
    // Stops emitting; the particles alive finish their lives unless `clear`.
    void Stop(bool clear = false);
    void Clear();
    // Emits `count` particles now (also when not playing).
    void Emit(int count);
    // Advances the effect by `seconds` (the frame update does this with the frame's time).
    void Simulate(float seconds);
    // Playing: emitting, or a single run whose particles are still alive.
    bool isPlaying() const { return m_playing; }
    bool isEmitting() const { return m_playing && m_emitting; }
    int particleCount() const { return static_cast<int>(m_particles.size()); }
    float time() const { return m_time; }
    // A particle's world position and current colour and size, for tests and tools.
    struct View {
        Vec3 position;
        Color color;
        float size;
    };
    std::vector<View> Particles() const;

    Bounds bounds() const override;
    bool HasGeometry() const override { return !m_particles.empty(); }
    void Record(FrameList& frame, const Camera& camera) const override;

 private:
    struct Particle {
        Vec3 position, velocity;  // in the simulation space
        float age = 0, lifetime = 1, size = 1;
        Color color;
    };
    void Spawn();
    Vec3 WorldOf(const Particle& p) const;
    Color ColorOf(const Particle& p) const;

    std::vector<Particle> m_particles;
    bool m_playing = false, m_emitting = false, m_started = false;
    float m_time = 0, m_owed = 0;
};

}  // namespace tt
