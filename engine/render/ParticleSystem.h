#pragma once
// Particles: a pool of at most maxParticles points emitted from a shape (a cone along the
// object's forward +Z, a sphere, a box) at a rate per second and in bursts, moving at their
// start speed under gravity, fading through a colour over their lifetime. Every LateUpdate
// simulates the frame's time (the scaled clock) and writes the living particles into one
// mesh of camera-facing quads on the object's MeshFilter, which its MeshRenderer draws in
// one call with a particle material ("Particles/Alpha Blended" unless it has one: the quads
// face the camera in the vertex shader, so one mesh serves every camera). The random
// choices come from randomSeed, so a run on the manual clock is the same every time; the
// pool and the mesh keep their storage, so a steady frame allocates nothing.
//
//   auto* fx = o->AddComponent<engine::ParticleSystem>();
//   fx->emissionRate = 50.f;  fx->startLifetime = 2.f;  fx->gravityModifier = 1.f;
//   fx->bursts = {{0.f, 30.f}};                  // 30 at the start of every cycle
//   fx->Stop();  fx->Clear();  fx->Play();
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include <glm/gtc/quaternion.hpp>
#include <glm/mat4x4.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include "engine/core/Color.h"
#include "engine/core/Component.h"
#include "engine/core/DescribeFwd.h"

namespace engine {

class Mesh;

enum class ParticleShape { Cone = 0, Sphere = 1, Box = 2 };
enum class ParticleSpace { Local = 0, World = 1 };

struct Particle {
    glm::vec3 position{0.f};  // in the simulation space
    glm::vec3 velocity{0.f};
    float age = 0.f;
    float lifetime = 1.f;
    float size = 1.f;
    Color color;  // at birth
};

class ParticleSystem final : public Component {
public:
    static constexpr float kGravity = 9.81f;  // m/s² along -Y of the world

    bool playOnAwake = true;
    bool looping = true;
    float duration = 5.f;  // seconds of one emission cycle
    int maxParticles = 1000;
    float emissionRate = 10.f;      // particles per second
    std::vector<glm::vec2> bursts;  // (time in the cycle, count)
    float startLifetime = 5.f;      // seconds
    float startSpeed = 5.f;         // units per second along the shape's direction
    float startSize = 1.f;          // world units
    Color startColor;
    float gravityModifier = 0.f;     // times kGravity
    bool colorOverLifetime = false;  // multiplies startColor from lifetimeStartColor to ...
    Color lifetimeStartColor;
    Color lifetimeEndColor{1.f, 1.f, 1.f, 0.f};  // ... this at the end of its life
    ParticleShape shape = ParticleShape::Cone;
    float shapeAngle = 25.f;  // cone: degrees between the axis and the outermost direction
    float shapeRadius = 1.f;  // cone: of its base disc; sphere: of the sphere
    glm::vec3 shapeBoxSize{1.f};
    ParticleSpace simulationSpace = ParticleSpace::Local;
    int randomSeed = 1;

    // Starts (or resumes) emitting; the cycle restarts when the system had stopped.
    void Play();
    // Stops emitting; living particles play out.
    void Stop();
    // Removes every living particle.
    void Clear();
    // Emits `count` particles now (as far as maxParticles allows).
    void Emit(int count);
    bool IsPlaying() const { return playing_; }
    int ParticleCount() const { return static_cast<int>(alive_); }
    // The living particles, in the simulation space.
    std::span<const Particle> Particles() const { return {pool_.data(), alive_}; }
    // The mesh the MeshFilter draws (rebuilt every LateUpdate).
    const std::shared_ptr<Mesh>& GetMesh() const { return mesh_; }

    // Advances the simulation by `seconds` (LateUpdate does, by the frame's scaled time).
    void Simulate(float seconds);

    static void Describe(TypeBuilder<ParticleSystem>& t);

protected:
    void Awake() override;
    void LateUpdate() override;

private:
    void Reserve();
    void Spawn();
    void FireBursts(float from, float to);
    void WriteMesh();
    float Random();  // [0, 1)

    std::vector<Particle> pool_;
    std::size_t alive_ = 0;
    std::shared_ptr<Mesh> mesh_;
    bool playing_ = false;
    float time_ = 0.f;          // in the current cycle
    float emitCredit_ = 0.f;    // particles owed to the rate
    std::uint64_t random_ = 0;  // generator state
    bool seeded_ = false;
    glm::mat4 emitterToWorld_{1.f};  // this Simulate's
    glm::quat emitterRotation_{1.f, 0.f, 0.f, 0.f};
};

}  // namespace engine
