// 1,000 rigid bodies stepped through the engine (a world's frames, one fixed step each:
// colliders synced to their objects, the Bullet step, poses written back, contacts reported)
// against the same Bullet world stepped directly, in the same process. Both scenes are a
// 10 x 10 x 10 block of balls falling onto a ground box; steps of both kinds are timed in
// turns, and both scenes are built again every 200 steps, so the balls are always falling,
// landing and piling rather than asleep.
#include <benchmark/benchmark.h>

#include <btBulletDynamicsCommon.h>

#include <chrono>
#include <memory>
#include <vector>

#include "bench/support/Goals.h"
#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"

namespace {

constexpr int kSide = 10;  // kSide^3 balls
constexpr int kStepsPerScene = 200;

glm::vec3 BallPosition(int i) {
    const int x = i % kSide, y = i / (kSide * kSide), z = (i / kSide) % kSide;
    // Offset rows so the balls do not stack exactly.
    return {1.1f * x + 0.05f * (y % 2), 2.f + 1.2f * y, 1.1f * z + 0.05f * (y % 3)};
}

struct EngineScene {
    engine::World world;
    EngineScene() {
        auto* ground = world.CreateObject("Ground");
        ground->GetTransform().SetPosition({5, -0.5f, 5});
        ground->AddComponent<engine::BoxCollider>()->size = {40, 1, 40};
        for (int i = 0; i < kSide * kSide * kSide; ++i) {
            auto* ball = world.CreateObject("Ball");
            ball->GetTransform().SetPosition(BallPosition(i));
            ball->AddComponent<engine::SphereCollider>();
            ball->AddComponent<engine::Rigidbody>();
        }
        engine::Physics::SyncTransforms(world);
    }
    void Step() { world.RunFrame(engine::Physics::kFixedDeltaTime); }
};

struct BulletScene {
    btDefaultCollisionConfiguration config;
    btCollisionDispatcher dispatcher{&config};
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &config};
    btBoxShape groundShape{btVector3(20, 0.5f, 20)};
    btCollisionObject ground;
    std::vector<std::unique_ptr<btSphereShape>> shapes;
    std::vector<std::unique_ptr<btRigidBody>> bodies;

    BulletScene() {
        world.setGravity(btVector3(0, -9.81f, 0));
        ground.setCollisionShape(&groundShape);
        ground.setWorldTransform(btTransform(btQuaternion::getIdentity(), btVector3(5, -0.5f, 5)));
        world.addCollisionObject(&ground, btBroadphaseProxy::StaticFilter,
                                 btBroadphaseProxy::AllFilter ^ btBroadphaseProxy::StaticFilter);
        for (int i = 0; i < kSide * kSide * kSide; ++i) {
            // One shape per ball, as the engine makes them.
            shapes.push_back(std::make_unique<btSphereShape>(0.5f));
            btVector3 inertia;
            shapes.back()->calculateLocalInertia(1.f, inertia);
            btRigidBody::btRigidBodyConstructionInfo info(1.f, nullptr, shapes.back().get(),
                                                          inertia);
            const glm::vec3 p = BallPosition(i);
            info.m_startWorldTransform =
                btTransform(btQuaternion::getIdentity(), btVector3(p.x, p.y, p.z));
            info.m_linearDamping = 0.f;
            info.m_angularDamping = 0.05f;
            bodies.push_back(std::make_unique<btRigidBody>(info));
            world.addRigidBody(bodies.back().get());
        }
    }
    ~BulletScene() {
        for (auto& b : bodies) world.removeRigidBody(b.get());
        world.removeCollisionObject(&ground);
    }
    void Step() {
        world.stepSimulation(engine::Physics::kFixedDeltaTime, 0, engine::Physics::kFixedDeltaTime);
    }
};

void BM_EngineStepAgainstBullet(benchmark::State& state) {
    using Clock = std::chrono::steady_clock;
    Clock::duration engineTime{}, bulletTime{};
    std::unique_ptr<EngineScene> engineScene;
    std::unique_ptr<BulletScene> bulletScene;
    int steps = kStepsPerScene;
    for (auto _ : state) {
        if (steps == kStepsPerScene) {
            state.PauseTiming();
            engineScene.reset();
            bulletScene.reset();
            engineScene = std::make_unique<EngineScene>();
            bulletScene = std::make_unique<BulletScene>();
            steps = 0;
            state.ResumeTiming();
        }
        ++steps;
        const auto t0 = Clock::now();
        bulletScene->Step();
        const auto t1 = Clock::now();
        engineScene->Step();
        const auto t2 = Clock::now();
        bulletTime += t1 - t0;
        engineTime += t2 - t1;
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["bullet_ms"] = std::chrono::duration<double, std::milli>(bulletTime).count() / n;
    state.counters["engine_ms"] = std::chrono::duration<double, std::milli>(engineTime).count() / n;
}
BENCHMARK(BM_EngineStepAgainstBullet)->Unit(benchmark::kMillisecond)->MinTime(4.0);

}  // namespace

int main(int argc, char** argv) {
    vireo::bench::Results r = vireo::bench::RunAll(argc, argv);
    vireo::bench::Goals goals(&r);
    const std::string kRun = "BM_EngineStepAgainstBullet/min_time:4.000";
    if (r.counters.count(kRun))
        goals.RatioAtMost("1,000 rigid bodies: engine step / Bullet step",
                          r.counters.at(kRun).at("engine_ms"), r.counters.at(kRun).at("bullet_ms"),
                          1.1, "ms");
    return goals.Finish();
}
