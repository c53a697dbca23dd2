// A steady frame of 4,000 living particles (four systems at 500 a second for 2 seconds, in
// world space, under gravity, fading) against the same work written as one plain loop: the
// particles moved and four corners each written into flat arrays. And the heap allocations
// of a steady frame (expected: none; the pools and meshes keep their storage).
#include <benchmark/benchmark.h>

#include <vector>

#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include "bench/support/CountAllocations.h"
#include "bench/support/Goals.h"
#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/render/ParticleSystem.h"

namespace {

constexpr int kSystems = 4;
constexpr int kPerSystem = 1000;
constexpr float kStep = 1 / 60.f;

// The baseline: 4,000 particles moved under gravity and written as quads, nothing else.
void BM_PlainParticleLoop(benchmark::State& state) {
    struct P {
        glm::vec3 position, velocity;
        float age;
    };
    std::vector<P> particles(kSystems * kPerSystem);
    for (std::size_t i = 0; i < particles.size(); ++i)
        particles[i] = {glm::vec3(0.f), glm::vec3(0.f, 5.f, 0.001f * i), 0.f};
    std::vector<glm::vec3> positions(particles.size() * 4);
    std::vector<glm::vec4> colors(particles.size() * 4);
    std::vector<std::uint32_t> indices(particles.size() * 6);
    for (auto _ : state) {
        for (std::size_t i = 0; i < particles.size(); ++i) {
            P& p = particles[i];
            p.age += kStep;
            p.velocity.y -= 9.81f * kStep;
            p.position += p.velocity * kStep;
            const glm::vec4 c(1.f, 1.f, 1.f, 1.f - p.age * 0.5f);
            for (std::size_t k = 0; k < 4; ++k) {
                positions[i * 4 + k] = p.position;
                colors[i * 4 + k] = c;
            }
            const auto v = static_cast<std::uint32_t>(i * 4);
            std::uint32_t* idx = &indices[i * 6];
            idx[0] = v, idx[1] = v + 1, idx[2] = v + 2, idx[3] = v, idx[4] = v + 2, idx[5] = v + 3;
        }
        benchmark::DoNotOptimize(positions.data());
        benchmark::DoNotOptimize(colors.data());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_PlainParticleLoop);

void BM_ParticleFrame(benchmark::State& state) {
    engine::World world;
    for (int s = 0; s < kSystems; ++s) {
        auto* fx = world.CreateObject("fx")->AddComponent<engine::ParticleSystem>();
        fx->maxParticles = kPerSystem;
        fx->emissionRate = 500.f;
        fx->startLifetime = 2.f;
        fx->gravityModifier = 1.f;
        fx->colorOverLifetime = true;
        fx->simulationSpace = engine::ParticleSpace::World;
        fx->randomSeed = s + 1;
    }
    world.RunFrames(180, kStep);  // full: as many born as die each frame
    const long before = vireo::bench::Allocations();
    for (auto _ : state) world.RunFrame(kStep);
    const long allocated = vireo::bench::Allocations() - before;
    state.counters["allocs_per_frame"] =
        static_cast<double>(allocated) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_ParticleFrame);

}  // namespace

int main(int argc, char** argv) {
    vireo::bench::Results r = vireo::bench::RunAll(argc, argv);
    vireo::bench::Goals goals(&r);
    goals.RatioAtMost("4000 particles' frame / plain particle loop", "BM_ParticleFrame",
                      "BM_PlainParticleLoop", 2.5);
    goals.CounterAtMost("allocations per steady particle frame", "BM_ParticleFrame",
                        "allocs_per_frame", 0);
    return goals.Finish();
}
