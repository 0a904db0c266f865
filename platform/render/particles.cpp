/*
 * Runs particle effects on the CPU and records their live particles as camera-facing quads.
 * Simulate drives it all: it ages and moves the particles, drops the dead ones, then works out how
 * many bursts and steady emissions fall in the step and hands them to Emit, which calls Spawn.
 * Positions are kept in the simulation space, and WorldOf and ColorOf derive what bounds,
 * Particles and Record need. Play and Stop just switch the emission state, so particles go on
 * ageing after a stop. The burst codec and the field registration connect the settings to scene
 * data.
 */
#include "platform/render/particles.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <nlohmann/json.hpp>

#include "platform/render/camera.h"
#include "platform/physics/physics2d.h"
#include "platform/core/random.h"
#include "platform/core/time.h"
#include "platform/data/registry.h"

namespace tt {
namespace {

// A white dot that fades out to its rim, for effects without a sprite.
const std::shared_ptr<Texture>& SoftDot() {
    // Built on the first call and shared by all effects without a sprite. If the surface cannot be
    // made, the null result is kept too, and such particles then come out as plain coloured
    // squares.
    static std::shared_ptr<Texture> dot = [] {
        constexpr int kSide = 64;
        SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, kSide, kSide, 32, SDL_PIXELFORMAT_RGBA32);
        if (!s) return std::shared_ptr<Texture>();
        for (int y = 0; y < kSide; ++y) {
            // Rows are found through the pitch, since a surface may pad its rows beyond width
            // times four bytes.
            auto* row = reinterpret_cast<Uint32*>(static_cast<Uint8*>(s->pixels) + y * s->pitch);
            for (int x = 0; x < kSide; ++x) {
                // Pixel centres map into -1..1: x = 0 gives -0.984 and x = 63 gives 0.984, so the
                // dot is symmetric.
                float dx = (x + 0.5f) / kSide * 2 - 1, dy = (y + 0.5f) / kSide * 2 - 1;
                float d = std::sqrt(dx * dx + dy * dy);
                // The picture's corners lie farther than 1 from the centre, about 1.39, and clamp
                // to fully transparent.
                float a = Clamp(1 - d, 0, 1);
                a = a * a * (3 - 2 * a);  // smooth towards the rim
                row[x] = SDL_MapRGBA(s->format, 255, 255, 255, static_cast<Uint8>(std::lround(a * 255)));
            }
        }
        return Texture::FromSurface(s);
    }();
    return dot;
}

Vec3 RandomInDisc(float radius) {
    float a = Random::Range(0.0f, 2 * kPi);
    // The square root spreads points evenly over the area. A draw of 0.25 gives half the radius,
    // and the disc of half the radius holds a quarter of the area; without the root, points would
    // crowd the centre.
    float r = radius * std::sqrt(Random::value());
    return {std::cos(a) * r, std::sin(a) * r, 0};
}

}  // namespace

void ParticleSystem::OnStart() {
    // Play and Stop both set m_started, so an explicit call made before the start wins: a Stop
    // made then keeps the effect from playing by itself.
    if (playOnAwake && !m_started) Play();
}

void ParticleSystem::OnUpdate() { Simulate(Time::deltaTime()); }

void ParticleSystem::Play() {
    m_started = true;
    // Calling Play on an emitting effect changes nothing. One whose single run is just dying out
    // starts again from time zero and keeps its live particles.
    if (m_playing && m_emitting) return;
    m_playing = m_emitting = true;
    m_time = 0;
    m_owed = 0;
}

void ParticleSystem::Stop(bool clear) {
    m_started = true;
    // isPlaying turns false at once, even with particles alive; Simulate still ages and moves
    // them.
    m_playing = m_emitting = false;
    if (clear) Clear();
}

void ParticleSystem::Clear() { m_particles.clear(); }

void ParticleSystem::Emit(int count) {
    for (int i = 0; i < count; ++i) Spawn();
}

void ParticleSystem::Spawn() {
    // The limit is tested before any random draw, so a full effect takes nothing from the seeded
    // sequence. A negative limit counts as zero.
    if (static_cast<int>(m_particles.size()) >= std::max(0, maxParticles)) return;
    Vec3 pos, dir;
    switch (shape) {
        case ParticleShape::Point: {
            float a = Random::Range(0.0f, 2 * kPi);
            dir = {std::cos(a), std::sin(a), 0};
            break;
        }
        case ParticleShape::Cone: {
            pos = RandomInDisc(std::max(0.0f, radius));
            // The order of these draws is part of what a seeded run repeats; swapping or adding
            // one changes everything drawn afterwards.
            float tilt = Random::Range(0.0f, Clamp(angle, 0, 90)) * kDeg2Rad, turn = Random::Range(0.0f, 2 * kPi);
            // A unit vector tilted away from +z: tilt 0 gives (0, 0, 1), and 90 degrees lies flat
            // in the x-y plane.
            dir = {std::sin(tilt) * std::cos(turn), std::sin(tilt) * std::sin(turn), std::cos(tilt)};
            break;
        }
        case ParticleShape::Circle: {
            float a = Random::Range(0.0f, 2 * kPi);
            dir = {std::cos(a), std::sin(a), 0};
            // The start point lies along the direction of travel, so the particle moves straight
            // away from the centre.
            pos = dir * (std::max(0.0f, radius) * std::sqrt(Random::value()));
            break;
        }
        case ParticleShape::Box:
            pos = {Random::Range(-0.5f, 0.5f) * boxSize.x, Random::Range(-0.5f, 0.5f) * boxSize.y,
                   Random::Range(-0.5f, 0.5f) * boxSize.z};
            dir = {0, 0, 1};
            break;
    }
    Particle p;
    p.velocity = dir * startSpeed;
    p.position = pos;
    if (simulationSpace == SimulationSpace::World) {
        // World particles are converted once, at birth, and stay where they are when the object
        // moves. Local ones are converted on each read by WorldOf and so follow the object.
        p.position = transform().TransformPoint(pos);
        p.velocity = transform().TransformDirection(p.velocity);
    }
    p.lifetime = startLifetime;
    p.size = startSize;
    p.color = startColor;
    // A lifetime of zero or less stores no particle, though its random draws have been made.
    if (p.lifetime > 0) m_particles.push_back(p);
}

void ParticleSystem::Simulate(float seconds) {
    // Written as a negated comparison so that NaN is turned away along with zero and negative
    // steps.
    if (!(seconds > 0) || !std::isfinite(seconds)) return;
    // age and move what is alive
    Vec2 g2 = Physics2D::gravity() * gravityModifier;
    Vec3 g{g2.x, g2.y, 0};
    if (simulationSpace == SimulationSpace::Local) {
        Vec3 s = transform().lossyScale();
        g = transform().InverseTransformDirection(g);
        // WorldOf applies the object's scale to local positions, so gravity is divided by it
        // first: at scale 2, a world pull of -10 is stored as -5. An axis of zero scale gets no
        // gravity instead of a division by zero.
        g = {s.x != 0 ? g.x / s.x : 0, s.y != 0 ? g.y / s.y : 0, s.z != 0 ? g.z / s.z : 0};
    }
    for (Particle& p : m_particles) {
        p.age += seconds;
        // Velocity changes before position, so the new speed already counts in this step: from
        // rest under -10, a step of 0.1 gives speed -1 and a move of -0.1.
        p.velocity += g * seconds;
        p.position += p.velocity * seconds;
    }
    std::erase_if(m_particles, [](const Particle& p) { return p.age >= p.lifetime; });
    // a single run plays on until its last particle has died
    if (m_playing && !m_emitting && m_particles.empty()) m_playing = false;

    // Emission comes after ageing, so particles born in this step start at age zero and first move
    // in the next one.
    if (!isEmitting()) return;
    float length = std::max(duration, 0.0001f);
    float from = m_time, to = m_time + seconds;
    // each burst fires once a cycle, in the step whose span [from, to) holds its time
    for (float cycle = std::floor(from / length) * length; cycle < to; cycle += length) {
        if (!looping && cycle > 0) break;
        for (const ParticleBurst& b : bursts) {
            // With a duration of 5 and a step from 4.9 to 5.1, the loop visits cycles 0 and 5. A
            // burst at time 0 falls at 0, already past, and at 5, which fires.
            float at = cycle + Clamp(b.time, 0, length);
            if (at >= from && at < to) Emit(b.count);
        }
    }
    // A single run counts just the part of the step before its end: with a duration of 5, a step
    // from 4.9 to 5.1 emits for 0.1 seconds.
    float emitting = looping ? seconds : std::max(0.0f, std::min(to, length) - from);
    m_owed += std::max(0.0f, rateOverTime) * emitting;
    int now = static_cast<int>(m_owed);
    // The fraction is carried over, or low rates would emit nothing. At 10 a second and steps of
    // 0.04 the debt goes 0.4, 0.8, 1.2: one particle comes out and 0.2 stays.
    m_owed -= now;
    Emit(now);
    m_time = to;
    // Just emission ends here; m_playing is cleared above in a later step, once no particle is
    // left.
    if (!looping && m_time >= length) m_emitting = false;
}

Vec3 ParticleSystem::WorldOf(const Particle& p) const {
    return simulationSpace == SimulationSpace::World ? p.position : transform().TransformPoint(p.position);
}

Color ParticleSystem::ColorOf(const Particle& p) const {
    float f = p.lifetime > 0 ? Clamp(p.age / p.lifetime, 0, 1) : 1;
    // Halfway through its life, a particle with an end alpha of 0 has half its starting alpha.
    Color over = Color::Lerp(Color{}, endColor, f);
    return {p.color.r * over.r, p.color.g * over.g, p.color.b * over.b, p.color.a * over.a};
}

std::vector<ParticleSystem::View> ParticleSystem::Particles() const {
    std::vector<View> out;
    out.reserve(m_particles.size());
    for (const Particle& p : m_particles) out.push_back({WorldOf(p), ColorOf(p), p.size});
    return out;
}

Bounds ParticleSystem::bounds() const {
    if (m_particles.empty()) {
        Vec3 o = transform().position();
        return {o, o};
    }
    Vec3 first = WorldOf(m_particles.front());
    Bounds b{first, first};
    float pad = 0;
    for (const Particle& p : m_particles) {
        Vec3 w = WorldOf(p);
        b.min = {std::min(b.min.x, w.x), std::min(b.min.y, w.y), std::min(b.min.z, w.z)};
        b.max = {std::max(b.max.x, w.x), std::max(b.max.y, w.y), std::max(b.max.z, w.z)};
        // One padding, half the largest particle size, serves all axes, because the way the quads
        // face depends on the camera, which is not known here.
        pad = std::max(pad, p.size * 0.5f);
    }
    b.min = b.min - Vec3{pad, pad, pad};
    b.max = b.max + Vec3{pad, pad, pad};
    return b;
}

void ParticleSystem::Record(FrameList& frame, const Camera& camera) const {
    std::shared_ptr<Texture> picture = sprite ? sprite->texture() : SoftDot();
    Rect r = sprite ? sprite->rect()
                    : Rect{0, 0, static_cast<float>(picture ? picture->width() : 1),
                           static_cast<float>(picture ? picture->height() : 1)};
    float tw = picture ? static_cast<float>(picture->width()) : 1, th = picture ? static_cast<float>(picture->height()) : 1;
    std::array<Vec2, 4> uv{Vec2{r.x / tw, r.y / th}, Vec2{(r.x + r.width) / tw, r.y / th},
                           Vec2{(r.x + r.width) / tw, (r.y + r.height) / th}, Vec2{r.x / tw, (r.y + r.height) / th}};
    // each particle faces the camera
    Vec3 right = camera.transform().right(), up = camera.transform().up();
    // The size sets the height and the sprite's shape sets the width: a 64 by 32 rect at size 1 is
    // drawn 2 wide and 1 high.
    float aspect = sprite && r.height > 0 ? r.width / r.height : 1;
    const CameraProjection projection(camera);
    for (const Particle& p : m_particles) {
        Color c = ColorOf(p);
        if (c.a <= 0 || p.size <= 0) continue;
        Vec3 at = WorldOf(p);
        Vec3 hx = right * (p.size * 0.5f * aspect), hy = up * (p.size * 0.5f);
        const Vec3 corners[4] = {at - hx + hy, at + hx + hy, at + hx - hy, at - hx - hy};
        DrawQuad q;
        bool behind = false;
        for (int i = 0; i < 4 && !behind; ++i) {
            Vec3 local = projection.ToCamera(corners[i]);
            // A single corner before the near plane drops the whole quad, as in perspective it has
            // no usable projection.
            if (!camera.orthographic && local.z < camera.nearClipPlane) behind = true;
            Vec3 v = projection.CameraToViewport(local);
            q.corner[i] = {v.x, v.y};
        }
        if (behind) continue;
        q.texture = picture;
        q.uv = uv;
        q.color = c;
        frame.quads.push_back(std::move(q));
    }
}

bool Codec<ParticleBurst>::Read(const nlohmann::json& in, ParticleBurst& out, ReadContext& ctx) {
    if (!in.is_object()) {
        ctx.Fail("expected a burst {\"time\": seconds, \"count\": particles}, got " + ReadContext::Describe(in));
        return false;
    }
    // Filled apart from `out`, which stays untouched when a check fails. A missing key keeps the
    // struct's default.
    ParticleBurst b;
    if (in.contains("time")) {
        const auto& t = in["time"];
        // The type test must come first, since reading a non-number as float throws. The negated
        // comparison also refuses NaN.
        if (!t.is_number() || !(t.get<float>() >= 0) || !std::isfinite(t.get<float>())) {
            ctx.Fail("a burst's time must be a number of seconds, got " + ReadContext::Describe(t));
            return false;
        }
        b.time = t.get<float>();
    }
    if (in.contains("count")) {
        const auto& c = in["count"];
        // The range is checked at 64 bits, before narrowing to int. A count written as 2.0 is
        // refused because JSON holds it as a float.
        if (!c.is_number_integer() || c.get<int64_t>() < 0 || c.get<int64_t>() > 100000) {
            ctx.Fail("a burst's count must be a whole number from 0 to 100000, got " + ReadContext::Describe(c));
            return false;
        }
        b.count = static_cast<int>(c.get<int64_t>());
    }
    out = b;
    return true;
}

void Codec<ParticleBurst>::Write(const ParticleBurst& value, WriteContext&, nlohmann::json& out) {
    out = [&]() -> nlohmann::json {
    return {{"time", JsonNumber(value.time)}, {"count", value.count}};
}();
}

std::string Codec<ParticleBurst>::Text(const ParticleBurst& value) {
    return std::to_string(value.count) + " at " + FormatNumber(value.time) + " s";
}

TT_REGISTER_COMPONENT(ParticleSystem) {
    t.Field("bursts", &ParticleSystem::bursts);
    t.Field("duration", &ParticleSystem::duration);
    t.Field("looping", &ParticleSystem::looping);
    t.Field("playOnAwake", &ParticleSystem::playOnAwake);
    t.Field("startLifetime", &ParticleSystem::startLifetime);
    t.Field("startSpeed", &ParticleSystem::startSpeed);
    t.Field("startSize", &ParticleSystem::startSize);
    t.Field("startColor", &ParticleSystem::startColor);
    t.Field("gravityModifier", &ParticleSystem::gravityModifier);
    t.Field("rateOverTime", &ParticleSystem::rateOverTime);
    t.Field("maxParticles", &ParticleSystem::maxParticles);
    t.Field("shape", &ParticleSystem::shape);
    t.Field("angle", &ParticleSystem::angle);
    t.Field("radius", &ParticleSystem::radius);
    t.Field("boxSize", &ParticleSystem::boxSize);
    t.Field("simulationSpace", &ParticleSystem::simulationSpace);
    t.Field("sprite", &ParticleSystem::sprite);
    t.Field("endColor", &ParticleSystem::endColor);
    // This field and the next belong to the Renderer base, but are listed here with the
    // component's own.
    t.Field("sortingLayerName", &ParticleSystem::sortingLayerName);
    t.Field("sortingOrder", &ParticleSystem::sortingOrder);
}

}  // namespace tt
