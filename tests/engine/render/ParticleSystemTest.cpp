// Particles on the manual clock: how many live for a rate and a lifetime, bursts and cycles,
// stop and clear, gravity, the emission shapes, local and world space, the seed, and the
// mesh of quads the renderer draws.
#include <gtest/gtest.h>

#include <cmath>
#include <glm/geometric.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/Register.h"
#include "engine/render/Shader.h"
#include "engine/scene/SceneFile.h"

namespace engine {
namespace {

// Drives a particle system on a clock stepped by hand at 60 frames a second, so counts and
// positions can be worked out in advance. The tests set fields on the system, run frames or call
// Emit, then read the particles, their count or the mesh built from them. Settings and living
// particles carry over within a test, which is why loops over cases call Clear first. The last
// test sets up the same component from a scene file instead.
constexpr double kFrame = 1 / 60.0;

// Members are initialised in the order they are declared, so world has to come before emitter, and
// emitter before fx.
struct Particles : ::testing::Test {
    World world;
    GameObject* emitter = world.CreateObject("Sparks");
    ParticleSystem* fx = emitter->AddComponent<ParticleSystem>();
    // Runs the nearest whole number of frames, 54 for 0.9 s. Rounding matters because the division
    // can land just below a whole number, and a plain cast would then lose a frame.
    void Seconds(double s) { world.RunFrames(static_cast<int>(std::lround(s / kFrame)), kFrame); }
};

TEST_F(Particles, TheLivingStayWithinRateTimesLifetime) {
    struct Case {
        float rate, lifetime;
    };
    for (const Case c :
         {Case{10.f, 5.f}, Case{60.f, 1.f}, Case{100.f, 0.5f}, Case{7.f, 3.f}, Case{500.f, 2.f}}) {
        // One system serves all cases, so particles left by the case before would spoil the count.
        fx->Clear();
        fx->emissionRate = c.rate;
        fx->startLifetime = c.lifetime;
        fx->duration = 1.f;  // cycles roll over all along
        // In a steady state the living number rate times lifetime: 100 per second living 0.5 s
        // makes 50.
        const float expected = c.rate * c.lifetime;
        Seconds(c.lifetime);  // filling up
        // These 240 frames are 4 s, four cycles of the 1 s duration, so a gap or a double birth
        // where a cycle rolls over would show. Births and deaths fall on whole frames, hence the
        // small band around the expected count.
        for (int frame = 0; frame < 240; ++frame) {
            world.RunFrame(kFrame);
            ASSERT_LE(fx->ParticleCount(), expected + 1) << c.rate << " x " << c.lifetime;
            ASSERT_GE(fx->ParticleCount(), expected - 2) << c.rate << " x " << c.lifetime;
        }
        // A particle that has reached its lifetime must already be gone when the frame ends, not
        // one frame later.
        for (const Particle& p : fx->Particles()) EXPECT_LT(p.age, p.lifetime);
    }
    // The pool is the ceiling.
    fx->maxParticles = 50;
    // There is no Clear here: of the roughly 1000 particles left by the last case, about half
    // would outlast this second. Exactly 50 therefore also requires that lowering the ceiling
    // removes living particles.
    fx->emissionRate = 1000.f;
    Seconds(1);
    EXPECT_EQ(fx->ParticleCount(), 50);
}

TEST_F(Particles, BurstsFireOncePerCycleAndAOneShotSystemEnds) {
    fx->emissionRate = 0.f;
    fx->startLifetime = 10.f;
    fx->duration = 2.f;
    // Each burst is a time within the cycle and a count: 30 at the start, 5 more after one second.
    // The lifetime of 10 s keeps deaths out of the sums.
    fx->bursts = {{0.f, 30.f}, {1.f, 5.f}};
    world.RunFrame(kFrame);
    EXPECT_EQ(fx->ParticleCount(), 30);
    // With the single frame above this makes 55 frames, about 0.92 s, just short of the second
    // burst. The next step reaches about 1.12 s.
    Seconds(0.9);
    EXPECT_EQ(fx->ParticleCount(), 30);
    Seconds(0.2);
    EXPECT_EQ(fx->ParticleCount(), 35);
    Seconds(1.0);  // past 2 s: the next cycle's first burst
    EXPECT_EQ(fx->ParticleCount(), 65);

    fx->Clear();
    // The 35 expected below is a full cycle of 30 + 5, so Play after Stop has to begin at the
    // start of the cycle, not at the 2.1 s reached before.
    fx->Stop();
    fx->looping = false;
    fx->Play();
    Seconds(3.1);  // once through the cycle, then nothing
    EXPECT_EQ(fx->ParticleCount(), 35);
    EXPECT_FALSE(fx->IsPlaying());
    fx->Emit(4);  // by hand, stopped or not
    EXPECT_EQ(fx->ParticleCount(), 39);
}

TEST_F(Particles, StopLetsTheLivingPlayOutAndClearRemovesThem) {
    fx->emissionRate = 100.f;
    fx->startLifetime = 1.f;
    Seconds(0.5);
    const int before = fx->ParticleCount();
    EXPECT_NEAR(before, 50, 2);
    fx->Stop();
    Seconds(0.75);
    // Births ran from 0 to 0.5 s and the time is now 1.25 s. Those born before 0.25 s are past
    // their one second, which leaves about 25 of 50.
    EXPECT_NEAR(fx->ParticleCount(), 25, 2);  // the older half died, none came
    Seconds(0.5);
    EXPECT_EQ(fx->ParticleCount(), 0);

    fx->Play();
    Seconds(0.5);
    ASSERT_GT(fx->ParticleCount(), 0);
    ASSERT_FALSE(fx->GetMesh()->indices.empty());
    fx->Clear();
    EXPECT_EQ(fx->ParticleCount(), 0);
    // No frame runs between Clear and this check, so Clear itself has to empty the mesh.
    EXPECT_TRUE(fx->GetMesh()->indices.empty());  // nothing left to draw at once
    EXPECT_TRUE(fx->IsPlaying());
}

TEST_F(Particles, GravityPullsThemDownInTheWorldWhicheverWayTheEmitterTurns) {
    fx->emissionRate = 0.f;
    fx->startSpeed = 0.f;
    // With no speed, and with no radius below, the particle is born at rest at the emitter's
    // origin, so gravity alone accounts for where it ends up.
    fx->startLifetime = 10.f;
    fx->gravityModifier = 1.f;
    fx->shapeRadius = 0.f;
    // This turn takes the emitter's own -Y to the world's -Z. A pull applied in local axes without
    // turning it back would show as a world z near -4.9 and an unchanged y.
    emitter->GetTransform().SetLocalRotation(
        glm::angleAxis(glm::radians(90.f), glm::vec3(1, 0, 0)));
    fx->Emit(1);
    Seconds(1.0);
    ASSERT_EQ(fx->ParticleCount(), 1);
    // Local space: back to the world through the emitter's turn.
    const glm::vec3 world = glm::vec3(emitter->GetTransform().LocalToWorldMatrix() *
                                      glm::vec4(fx->Particles()[0].position, 1.f));
    EXPECT_NEAR(world.x, 0.f, 1e-4f);
    EXPECT_NEAR(world.z, 0.f, 1e-4f);
    // Summing the fall over 60 steps misses the exact value by about one sixtieth, some 0.08 for a
    // gravity near 9.8, which the 0.1 allows.
    EXPECT_NEAR(world.y, -0.5f * ParticleSystem::kGravity, 0.1f);  // ½ g t², stepped
    EXPECT_LT(world.y, -4.8f);
}

TEST_F(Particles, ShapesPlaceAndAimTheirParticles) {
    struct Case {
        ParticleShape shape;
        std::function<bool(const Particle&)> inside;
        const char* what;
    };
    const float r = 2.f, speed = 3.f;
    const std::vector<Case> cases = {
        {ParticleShape::Cone,
         [&](const Particle& p) {
             // The velocity has length speed, so z / speed is the cosine of its angle to the
             // cone's axis, +Z.
             const float angle = glm::degrees(std::acos(p.velocity.z / speed));
             return std::abs(p.position.z) < 1e-5f && glm::length(p.position) <= r + 1e-4f &&
                    angle <= 30.f + 0.01f && std::abs(glm::length(p.velocity) - speed) < 1e-3f;
         },
         "on the base disc, within 30 degrees of +Z"},
        {ParticleShape::Sphere,
         [&](const Particle& p) {
             // A particle at the very centre has no outward direction, and normalising its zero
             // vector would give no usable number, so it passes.
             const bool outward =
                 glm::length(p.position) < 1e-6f ||
                 glm::dot(glm::normalize(p.position), glm::normalize(p.velocity)) > 0.999f;
             return glm::length(p.position) <= r + 1e-4f && outward;
         },
         "in the sphere, moving outwards"},
        {ParticleShape::Box,
         [&](const Particle& p) {
             // The limits are half of each box side: 1, 2 and 3 give 0.5, 1 and 1.5.
             return std::abs(p.position.x) <= 0.5f && std::abs(p.position.y) <= 1.f &&
                    std::abs(p.position.z) <= 1.5f && p.velocity == glm::vec3(0, 0, speed);
         },
         "in the 1 x 2 x 3 box, along +Z"},
    };
    fx->emissionRate = 0.f;
    fx->startSpeed = speed;
    fx->shapeRadius = r;
    fx->shapeAngle = 30.f;
    fx->shapeBoxSize = {1.f, 2.f, 3.f};
    for (const Case& c : cases) {
        fx->Clear();
        fx->shape = c.shape;
        // No frame runs after Emit, so the positions and velocities checked are those at birth.
        fx->Emit(500);
        // The bounds start inside out, so the first particle sets both. The width wanted later is
        // 0.8 of the box's 1, and 3 of the 4 across a radius of 2.
        glm::vec3 low(1e9f), high(-1e9f);
        for (const Particle& p : fx->Particles()) {
            EXPECT_TRUE(c.inside(p)) << c.what;
            low = glm::min(low, p.position);
            high = glm::max(high, p.position);
        }
        // And they spread over it, not in a corner.
        EXPECT_GT(high.x - low.x, c.shape == ParticleShape::Box ? 0.8f : 3.f) << c.what;
    }
}

TEST_F(Particles, LocalOnesFollowTheEmitterWorldOnesStayWhereTheyWereBorn) {
    for (ParticleSpace space : {ParticleSpace::Local, ParticleSpace::World}) {
        fx->Clear();
        fx->simulationSpace = space;
        fx->emissionRate = 0.f;
        fx->startSpeed = 0.f;
        fx->shape = ParticleShape::Box;
        // A box without extent puts the particle exactly on the emitter's origin, which allows the
        // exact comparison below.
        fx->shapeBoxSize = glm::vec3(0.f);
        emitter->GetTransform().SetPosition({1, 0, 0});
        fx->Emit(1);
        emitter->GetTransform().SetPosition({5, 0, 0});
        world.RunFrame(kFrame);
        // The mesh is in the emitter's space: a world particle stays at x = 1 in the world.
        const glm::vec3 drawn = fx->GetMesh()->positions.at(0);
        // The emitter went from x = 1 to x = 5. A local particle stays at its origin, while a
        // world one is drawn at 1 - 5 = -4 as seen from the emitter.
        EXPECT_EQ(drawn, space == ParticleSpace::Local ? glm::vec3(0.f) : glm::vec3(-4, 0, 0));
    }
}

TEST_F(Particles, TheSameSeedGivesTheSameRun) {
    // Each run builds its own world and sets the seed before the first frame, so the two runs
    // share no particles or clock.
    auto run = [](int seed) {
        World w;
        auto* p = w.CreateObject("fx")->AddComponent<ParticleSystem>();
        p->randomSeed = seed;
        p->emissionRate = 40.f;
        p->shape = ParticleShape::Sphere;
        w.RunFrames(90, kFrame);
        std::vector<glm::vec3> at;
        for (const Particle& q : p->Particles()) at.push_back(q.position);
        return at;
    };
    EXPECT_EQ(run(7), run(7));
    EXPECT_NE(run(7), run(8));
}

TEST_F(Particles, TheMeshHoldsOneCameraFacingQuadPerParticle) {
    fx->emissionRate = 0.f;
    fx->startSize = 0.25f;
    fx->startColor = {1.f, 0.5f, 0.f, 1.f};
    fx->colorOverLifetime = true;
    fx->lifetimeEndColor = {1.f, 1.f, 1.f, 0.f};
    fx->startLifetime = 1.f;
    fx->Emit(3);
    Seconds(0.5);
    const Mesh& m = *fx->GetMesh();
    // Three particles make 3 * 4 corners and 3 * 6 indices, two triangles for each quad.
    ASSERT_EQ(m.positions.size(), 12u);
    ASSERT_EQ(m.indices.size(), 18u);
    EXPECT_TRUE(m.Validate());
    for (std::size_t i = 0; i < 12; ++i) {
        // Integer division finds the first corner of the same quad: i = 6 gives 6 / 4 * 4 = 4.
        EXPECT_EQ(m.positions[i], m.positions[i / 4 * 4]);  // a quad's corners share its centre
        // As the four corners share one position, the quad's size has to travel separately, in the
        // tangent's x.
        EXPECT_FLOAT_EQ(m.tangents[i].x, 0.25f);
        EXPECT_NEAR(m.colors[i].a, 0.5f, 0.02f);  // half-way through its life
        // Green stays at the start colour's 0.5 although the end colour has 1; a blend from one to
        // the other would give 0.75 here. The colour over the lifetime multiplies the start
        // colour.
        EXPECT_FLOAT_EQ(m.colors[i].g, 0.5f);
    }
    // The bounds hold every quad, whichever way it turns to the camera.
    for (const glm::vec3& at : m.positions) {
        // Here 0.125 is half the start size of 0.25, so the bounds have to reach beyond the
        // centres stored as positions.
        EXPECT_TRUE(glm::all(glm::lessThanEqual(m.GetBounds().min, at - 0.125f)));
        EXPECT_TRUE(glm::all(glm::greaterThanEqual(m.GetBounds().max, at + 0.125f)));
    }
    // Drawn by the object's renderer, with the default particle material.
    auto* renderer = emitter->GetComponent<MeshRenderer>();
    ASSERT_TRUE(renderer && renderer->MaterialFor(0));
    EXPECT_EQ(renderer->MaterialFor(0)->GetShader()->Name(), "Particles/Alpha Blended");
    EXPECT_EQ(emitter->GetComponent<MeshFilter>()->mesh, fx->GetMesh());
}

TEST(ParticleScene, ASceneFileConfiguresAndPlaysASystem) {
    RegisterRenderComponents();
    World world;
    // Enumerations are written as numbers, and a burst as a pair of time and count. The ceiling of
    // 14 is set below 12 + 3 on purpose, to cut the second burst short.
    const char* scene = R"({"objects": [{"name": "Fx", "components": [{"type": "ParticleSystem",
      "fields": {"emissionRate": 0, "bursts": [[0, 12], [0.5, 3]], "shape": 2,
                 "shapeBoxSize": [2, 0, 0], "simulationSpace": 1, "startColor": "#00FF00FF",
                 "maxParticles": 14, "randomSeed": 3}}]}]})";
    auto roots = LoadScene(world, scene, "fx.json", nullptr);
    ASSERT_TRUE(roots) << roots.error();
    auto* fx = world.Find("Fx")->GetComponent<ParticleSystem>();
    ASSERT_NE(fx, nullptr);
    // Play is not called: the system has to start by itself. 40 frames are about 0.67 s, past the
    // second burst at 0.5 s.
    world.RunFrames(40, kFrame);
    EXPECT_EQ(fx->ParticleCount(), 14);  // 12, then 3 of which 2 fit
    EXPECT_EQ(fx->simulationSpace, ParticleSpace::World);
    for (const Particle& p : fx->Particles()) {
        // The box is 2 wide, so x stays within 1 of the emitter at the origin; the particles move
        // along +Z, which leaves x alone.
        EXPECT_LE(std::abs(p.position.x), 1.f);
        EXPECT_EQ(p.color, (Color{0, 1, 0, 1}));
    }
    EXPECT_EQ(world.Find("Fx")->GetComponent<MeshFilter>()->mesh, fx->GetMesh());
}

}  // namespace
}  // namespace engine
