/*
 * Runs a fixed pool of particles and turns the living ones into a quad mesh. The first alive_
 * entries of pool_ are the living particles, and the rest are free slots. Awake has to come first,
 * since it creates the mesh that Emit and Simulate check for. Each LateUpdate then ages and moves
 * the particles, emits new ones through FireBursts, Emit and Spawn, and rewrites the mesh. Spawn
 * relies on the emitter matrix and rotation that Emit stores just before calling it.
 */
#include "engine/render/ParticleSystem.h"

#include <algorithm>
#include <cmath>

#include <glm/gtc/constants.hpp>

#include "engine/core/Describe.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/render/BuiltinShaders.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Shader.h"

namespace engine {
namespace {

constexpr const char* kDefaultShader = "Particles/Alpha Blended";
constexpr float kMinDuration = 1e-3f;
const glm::vec2 kCorners[4] = {{0.f, 0.f}, {1.f, 0.f}, {1.f, 1.f}, {0.f, 1.f}};

Color Multiply(const Color& a, const Color& b) {
    return {a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a};
}

Color Mix(const Color& a, const Color& b, float t) {
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t,
            a.a + (b.a - a.a) * t};
}

}  // namespace

void ParticleSystem::Awake() {
    mesh_ = std::make_shared<Mesh>("Particles");
    GameObject& o = GetGameObject();
    // Existing components are reused, but the filter's mesh is replaced; a renderer that already
    // has materials keeps them.
    auto* filter = o.GetComponent<MeshFilter>();
    if (!filter) filter = o.AddComponent<MeshFilter>();
    filter->mesh = mesh_;
    auto* renderer = o.GetComponent<MeshRenderer>();
    if (!renderer) renderer = o.AddComponent<MeshRenderer>();
    if (renderer->sharedMaterials.empty()) {
        auto shader = Shader::Find(kDefaultShader);
        // The lookup fails if the built-in shaders are not registered yet, so they are registered
        // and the lookup is repeated.
        if (!shader) {
            RegisterBuiltinShaders();
            shader = Shader::Find(kDefaultShader);
        }
        auto material = std::make_shared<Material>("Default-Particle", shader);
        material->EnableKeyword("PARTICLE_DISC");
        renderer->sharedMaterials = {material};
    }
    // Needs mesh_ set, as it reserves the mesh's streams too.
    Reserve();
    if (playOnAwake) Play();
}

// Sizes the pool and the streams for 4 vertices and 6 indices per particle: 1000 particles take
// 4000 and 6000. A negative maxParticles counts as 0. When the pool shrinks, living particles
// beyond the new end are dropped.
void ParticleSystem::Reserve() {
    const auto max = static_cast<std::size_t>(std::max(0, maxParticles));
    pool_.resize(max);
    alive_ = std::min(alive_, max);
    mesh_->positions.reserve(max * 4);
    mesh_->uv.reserve(max * 4);
    mesh_->tangents.reserve(max * 4);
    mesh_->colors.reserve(max * 4);
    mesh_->indices.reserve(max * 6);
}

void ParticleSystem::Play() {
    // A second Play during a cycle does not restart it.
    if (playing_) return;
    playing_ = true;
    time_ = 0.f;
    emitCredit_ = 0.f;
}

void ParticleSystem::Stop() {
    playing_ = false;
}

void ParticleSystem::Clear() {
    alive_ = 0;
    if (mesh_) WriteMesh();
}

float ParticleSystem::Random() {
    // randomSeed is read once, at the first draw; Play and Clear do not rewind the sequence.
    if (!seeded_) {
        random_ = static_cast<std::uint64_t>(static_cast<std::uint32_t>(randomSeed));
        seeded_ = true;
    }
    // splitmix64
    std::uint64_t z = (random_ += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    z ^= z >> 31;
    // The top 24 bits fit a float exactly, so the largest result is 16777215/16777216 and 1 is
    // never reached.
    return static_cast<float>(z >> 40) * (1.f / 16777216.f);
}

void ParticleSystem::Spawn() {
    // Returns before any draw, so a full pool does not advance the random sequence.
    if (alive_ >= pool_.size()) return;
    const float twoPi = glm::two_pi<float>();
    glm::vec3 position(0.f), direction(0.f, 0.f, 1.f);
    switch (shape) {
        case ParticleShape::Cone: {
            const float around = twoPi * Random();
            // Area grows with the square of the radius, hence the root: a draw of 0.25 lands at
            // half the radius.
            const float out = std::sqrt(Random());  // of the radius: even over the disc
            const glm::vec2 radial(std::cos(around), std::sin(around));
            position = glm::vec3(radial * (out * std::max(0.f, shapeRadius)), 0.f);
            // Directions open with the distance from the axis (from a point: anywhere within).
            const float tilt = glm::radians(std::clamp(shapeAngle, 0.f, 90.f)) *
                               (shapeRadius > 0.f ? out : std::sqrt(Random()));
            direction = glm::vec3(radial * std::sin(tilt), std::cos(tilt));
            break;
        }
        case ParticleShape::Sphere: {
            // An even z with an even angle spreads directions evenly over the sphere; the cube
            // root below does the same for the volume, a draw of 0.125 giving half the radius.
            const float z = 2.f * Random() - 1.f;
            const float around = twoPi * Random();
            const float r = std::sqrt(std::max(0.f, 1.f - z * z));
            direction = glm::vec3(r * std::cos(around), r * std::sin(around), z);
            position = direction * (std::max(0.f, shapeRadius) * std::cbrt(Random()));
            break;
        }
        case ParticleShape::Box: {
            // Separate declarations fix the order of the draws, which arguments of one call would
            // not. The direction stays +Z for a box.
            const float x = Random() - 0.5f, y = Random() - 0.5f, z = Random() - 0.5f;
            position = glm::vec3(x, y, z) * shapeBoxSize;
            break;
        }
    }
    Particle& p = pool_[alive_++];
    p.velocity = direction * startSpeed;
    p.position = position;
    // The position takes the object's whole transform, the velocity only its rotation, so scale
    // does not alter the speed.
    if (simulationSpace == ParticleSpace::World) {
        p.position = glm::vec3(emitterToWorld_ * glm::vec4(position, 1.f));
        p.velocity = emitterRotation_ * p.velocity;
    }
    p.age = 0.f;
    // Keeps the division of age by lifetime in WriteMesh away from zero.
    p.lifetime = std::max(startLifetime, 1e-4f);
    p.size = startSize;
    p.color = startColor;
}

void ParticleSystem::Emit(int count) {
    if (!mesh_) return;  // not awoken yet
    // Picks up a maxParticles changed since the last emission.
    if (pool_.size() != static_cast<std::size_t>(std::max(0, maxParticles))) Reserve();
    const Transform& t = GetTransform();
    emitterToWorld_ = t.LocalToWorldMatrix();
    emitterRotation_ = t.Rotation();
    for (int i = 0; i < count && alive_ < pool_.size(); ++i) Spawn();
}

// The range is half-open, so a burst on the border of two steps fires once, in the later one.
void ParticleSystem::FireBursts(float from, float to) {
    for (const glm::vec2& b : bursts) {
        if (b.x >= from && b.x < to) Emit(static_cast<int>(std::lround(b.y)));
    }
}

void ParticleSystem::Simulate(float seconds) {
    // Written as a negation so that NaN is turned away as well as zero and negative times.
    if (!mesh_ || !(seconds > 0.f)) return;
    // Living particles age and move; the dead leave (the last living one takes the place).
    glm::vec3 gravity(0.f, -kGravity * gravityModifier, 0.f);
    // Local velocities are in the object's frame, so the world's downward pull is rotated into it.
    if (simulationSpace == ParticleSpace::Local)
        gravity = glm::inverse(GetTransform().Rotation()) * gravity;
    for (std::size_t i = 0; i < alive_;) {
        Particle& p = pool_[i];
        p.age += seconds;
        if (p.age >= p.lifetime) {
            // i does not advance, because the particle moved into this slot has not been aged yet.
            p = pool_[--alive_];
            continue;
        }
        p.velocity += gravity * seconds;
        p.position += p.velocity * seconds;
        ++i;
    }
    // Then the emission of the time that passed, cycle by cycle.
    const float cycle = std::max(duration, kMinDuration);
    float remaining = seconds;
    while (playing_ && remaining > 0.f) {
        // A step never crosses the end of a cycle: with duration 5 at time 4.9, 0.3 seconds split
        // into 0.1 and then 0.2 of the next cycle.
        const float step = std::min(remaining, cycle - time_);
        FireBursts(time_, time_ + step);
        // Fractions carry over between frames: at 10 per second, steps of 0.016 add 0.16 each, so
        // the seventh reaches 1.12, emits one and keeps 0.12.
        emitCredit_ += std::max(0.f, emissionRate) * step;
        const float whole = std::floor(emitCredit_);
        emitCredit_ -= whole;
        Emit(static_cast<int>(whole));
        time_ += step;
        remaining -= step;
        if (time_ >= cycle) {
            time_ = 0.f;
            // Ends the loop too, so the time left over emits nothing.
            if (!looping) playing_ = false;
        }
    }
}

void ParticleSystem::WriteMesh() {
    Mesh& m = *mesh_;
    const std::size_t n = alive_;
    // Corners and indices depend only on a quad's place: written once per place while the
    // mesh holds it.
    const std::size_t kept = std::min(m.positions.size() / 4, n);
    m.positions.resize(n * 4);
    m.uv.resize(n * 4);
    m.tangents.resize(n * 4);
    m.colors.resize(n * 4);
    m.indices.resize(n * 6);
    for (std::size_t i = kept; i < n; ++i) {
        for (std::size_t k = 0; k < 4; ++k) m.uv[i * 4 + k] = kCorners[k];
        const auto v = static_cast<std::uint32_t>(i * 4);
        std::uint32_t* idx = &m.indices[i * 6];
        // Two triangles share the diagonal: place 2 gives 8, 9, 10 and 8, 10, 11.
        idx[0] = v, idx[1] = v + 1, idx[2] = v + 2, idx[3] = v, idx[4] = v + 2, idx[5] = v + 3;
    }
    const bool world = simulationSpace == ParticleSpace::World;
    // The mesh is in the object's space, so world-space particles are brought back into it.
    const glm::mat4 toLocal = world ? GetTransform().WorldToLocalMatrix() : glm::mat4(1.f);
    const glm::vec3 x(toLocal[0]), y(toLocal[1]), z(toLocal[2]), offset(toLocal[3]);
    // The bounds of the centres, grown by the largest half size (a quad turns to the camera).
    float lx = 0.f, ly = 0.f, lz = 0.f, hx = 0.f, hy = 0.f, hz = 0.f, reach = 0.f;
    for (std::size_t i = 0; i < n; ++i) {
        const Particle& p = pool_[i];
        const glm::vec3& w = p.position;
        const glm::vec3 at = world ? x * w.x + y * w.y + z * w.z + offset : w;
        if (i == 0) lx = hx = at.x, ly = hy = at.y, lz = hz = at.z;
        lx = std::min(lx, at.x), ly = std::min(ly, at.y), lz = std::min(lz, at.z);
        hx = std::max(hx, at.x), hy = std::max(hy, at.y), hz = std::max(hz, at.z);
        // Half the diagonal of a square of that size, about 0.707 for size 1; abs covers negative
        // sizes.
        reach = std::max(reach, std::abs(p.size) * 0.70710678f);
        Color c = p.color;
        if (colorOverLifetime)
            c = Multiply(c, Mix(lifetimeStartColor, lifetimeEndColor, p.age / p.lifetime));
        const glm::vec4 color(c.r, c.g, c.b, c.a);
        const glm::vec4 size(p.size, 0.f, 0.f, 0.f);
        for (std::size_t k = 0; k < 4; ++k) {
            // All four corners sit at the centre; uv tells them apart and tangent x carries the
            // size for the vertex shader to spread them.
            m.positions[i * 4 + k] = at;
            m.tangents[i * 4 + k] = size;
            m.colors[i * 4 + k] = color;
        }
    }
    // Passing the bounds saves a second pass over the positions. With no particles they shrink to
    // the origin.
    m.MarkChanged(
        Bounds{{lx - reach, ly - reach, lz - reach}, {hx + reach, hy + reach, hz + reach}});
}

void ParticleSystem::LateUpdate() {
    Simulate(GetTime().DeltaTime());
    // Runs even when no time passed, so particles from a direct Emit still appear.
    WriteMesh();
}

void ParticleSystem::Describe(TypeBuilder<ParticleSystem>& t) {
    t.Field("playOnAwake", &ParticleSystem::playOnAwake)
        .Field("looping", &ParticleSystem::looping)
        .Field("duration", &ParticleSystem::duration)
        .Field("maxParticles", &ParticleSystem::maxParticles)
        .Field("emissionRate", &ParticleSystem::emissionRate)
        .Field("bursts", &ParticleSystem::bursts)
        .Field("startLifetime", &ParticleSystem::startLifetime)
        .Field("startSpeed", &ParticleSystem::startSpeed)
        .Field("startSize", &ParticleSystem::startSize)
        .Field("startColor", &ParticleSystem::startColor)
        .Field("gravityModifier", &ParticleSystem::gravityModifier)
        .Field("colorOverLifetime", &ParticleSystem::colorOverLifetime)
        .Field("lifetimeStartColor", &ParticleSystem::lifetimeStartColor)
        .Field("lifetimeEndColor", &ParticleSystem::lifetimeEndColor)
        .Field("shape", &ParticleSystem::shape)
        .Field("shapeAngle", &ParticleSystem::shapeAngle)
        .Field("shapeRadius", &ParticleSystem::shapeRadius)
        .Field("shapeBoxSize", &ParticleSystem::shapeBoxSize)
        .Field("simulationSpace", &ParticleSystem::simulationSpace)
        .Field("randomSeed", &ParticleSystem::randomSeed)
        .Method("Play", &ParticleSystem::Play)
        .Method("Stop", &ParticleSystem::Stop)
        .Method("Clear", &ParticleSystem::Clear);
}

}  // namespace engine
