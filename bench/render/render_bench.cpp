// The renderer's frame over one 200,000-triangle mesh at 1080x1920 (a camera and one mesh
// renderer, Unlit/Color) against the same triangles drawn with plain glDrawElements by a
// minimal program into a frame buffer of the same size, in the same process and context
// (the goal is checked on frames taken in turns, the benchmark runs print each alone);
// and the renderer's own heap allocations in a steady frame (none; the driver's, made inside
// its draw calls, set apart and printed).
#include <benchmark/benchmark.h>

#include <GLES3/gl3.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "bench/support/FrameAllocations.h"
#include "bench/support/Goals.h"
#include "bench/support/RawGl.h"
#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/gl/Renderer.h"
#include "engine/input/Screen.h"
#include "engine/render/Camera.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Shader.h"

namespace {

// Builds one scene that lives for the whole process and draws its grid two ways: through the
// engine's RenderNow, and through a raw draw given the same mesh and the camera's matrix. The
// scene is made on first use; if the renderer can't be created, the scene keeps the error text and
// callers test for a null renderer before drawing. The registered benchmarks run first and record
// allocations. main then times both draws again in turns and takes the time goal from those
// medians.
constexpr int kSide = 318;  // vertices per side: 2 * 317 * 317 = 200,978 triangles
constexpr int kWidth = 1080, kHeight = 1920;

// Vertices go in row by row, so column x of row y has index y * kSide + x, and x / 317 - 0.5 runs
// from -0.5 to 0.5. The 318 * 318 = 101,124 vertices are more than 16-bit indices can number.
std::shared_ptr<engine::Mesh> Grid() {
    auto mesh = std::make_shared<engine::Mesh>("grid");
    for (int y = 0; y < kSide; ++y)
        for (int x = 0; x < kSide; ++x)
            mesh->positions.push_back(
                {x / float(kSide - 1) - 0.5f, y / float(kSide - 1) - 0.5f, 0.f});
    for (int y = 0; y + 1 < kSide; ++y)
        for (int x = 0; x + 1 < kSide; ++x) {
            const auto i = static_cast<std::uint32_t>(y * kSide + x);
            const auto side = static_cast<std::uint32_t>(kSide);
            // Two triangles per cell, sharing the diagonal from i to i + side + 1: the first cell
            // gives 0, 1, 319 and 0, 319, 318.
            mesh->indices.insert(mesh->indices.end(),
                                 {i, i + 1, i + side + 1, i, i + side + 1, i + side});
        }
    mesh->MarkChanged();
    return mesh;
}

struct Scene {
    engine::World world;
    // Declared after world, so it is destroyed before the world it was created with.
    std::unique_ptr<engine::Renderer> renderer;
    std::shared_ptr<engine::Mesh> mesh = Grid();
    std::string error;

    Scene() {
        engine::Screen::SetSize(kWidth, kHeight);
        auto made = engine::Renderer::CreateHeadless(world);
        if (!made) {
            error = made.error();
            return;
        }
        renderer = std::move(*made);
        engine::GameObject* eye = world.CreateObject("Camera");
        eye->GetTransform().SetPosition({0, 0, -1});
        auto* camera = eye->AddComponent<engine::Camera>();
        camera->clearFlags = engine::CameraClearFlags::SolidColor;
        camera->fieldOfView = 60.f;
        engine::GameObject* o = world.CreateObject("Grid");
        o->AddComponent<engine::MeshFilter>()->mesh = mesh;
        auto material =
            std::make_shared<engine::Material>("red", engine::Shader::Find("Unlit/Color"));
        material->SetColor("_Color", {1, 0, 0, 1});
        o->AddComponent<engine::MeshRenderer>()->sharedMaterials = {material};
        // One frame with all the objects in place; the timed code calls RenderNow and does not
        // advance the world again.
        world.RunFrame(1 / 60.0);
    }
    static Scene& Get() {
        static Scene scene;
        return scene;
    }
};

void BM_RawDrawElements(benchmark::State& state) {
    Scene& scene = Scene::Get();
    if (!scene.renderer) return state.SkipWithError(scene.error.c_str());
    // GL calls act on the thread's current context, so this comes before the raw draw is built.
    scene.renderer->Surface().MakeCurrent();
    auto* eye = scene.world.Find("Camera")->GetComponent<engine::Camera>();
    const glm::mat4 vp = eye->ProjectionMatrix() * eye->WorldToCameraMatrix();
    const vireo::bench::RawMeshDraw raw(*scene.mesh, kWidth, kHeight);
    // Drawn before the mark, so what a first draw allocates stays out of the steady count.
    raw.Frame(&vp[0][0]);
    const vireo::bench::AllocationMark mark;
    for (auto _ : state) raw.Frame(&vp[0][0]);
    vireo::bench::RecordAllocations(state, mark);
}
BENCHMARK(BM_RawDrawElements)->Unit(benchmark::kMillisecond)->MinTime(1.0);

void BM_RendererFrame(benchmark::State& state) {
    Scene& scene = Scene::Get();
    if (!scene.renderer) return state.SkipWithError(scene.error.c_str());
    for (int i = 0; i < 2; ++i) scene.renderer->RenderNow(scene.world).IgnoreError();
    glFinish();
    const vireo::bench::AllocationMark mark;
    for (auto _ : state) {
        if (engine::Status s = scene.renderer->RenderNow(scene.world); !s)
            return state.SkipWithError(s.error().c_str());
        // Waits for the GPU, so an iteration's time covers the drawing and not just the queuing of
        // commands.
        glFinish();
    }
    vireo::bench::RecordAllocations(state, mark);
}
BENCHMARK(BM_RendererFrame)->Unit(benchmark::kMillisecond)->MinTime(1.0);

// The two frames taken in turns, so that a busy machine slows both alike: the medians of
// each, in ms.
std::pair<double, double> InterleavedMedians(int pairs) {
    Scene& scene = Scene::Get();
    // Zeros stand for no measurement.
    if (!scene.renderer) return {0, 0};
    scene.renderer->Surface().MakeCurrent();
    auto* eye = scene.world.Find("Camera")->GetComponent<engine::Camera>();
    const glm::mat4 vp = eye->ProjectionMatrix() * eye->WorldToCameraMatrix();
    const vireo::bench::RawMeshDraw raw(*scene.mesh, kWidth, kHeight);
    return vireo::bench::MediansInTurns(
        pairs,
        [&] {
            // Finishing inside the turn keeps the renderer's GPU work from running on into the raw
            // draw's time.
            scene.renderer->RenderNow(scene.world).IgnoreError();
            glFinish();
        },
        [&] { raw.Frame(&vp[0][0]); });
}

}  // namespace

int main(int argc, char** argv) {
    vireo::bench::CountDriverAllocations(true);
    // Google Benchmark appends the minimum time to a run's name, so these strings must change
    // along with the MinTime(1.0) calls.
    const std::string kRenderer = "BM_RendererFrame/min_time:1.000";
    const std::string kRaw = "BM_RawDrawElements/min_time:1.000";
    vireo::bench::Results r = vireo::bench::RunAll(argc, argv);
    vireo::bench::Goals goals(&r);
    const auto [renderer, raw] = InterleavedMedians(80);
    goals.RatioAtMost(
        "renderer frame / raw glDrawElements (200,978 triangles, 1080x1920; "
        "medians of 80 frames each, taken in turns)",
        renderer, raw, 1.2, "ms");
    goals.CounterAtMost("the renderer's own allocations per steady frame (the driver's set apart)",
                        kRenderer, "own_allocs_per_frame", 0);
    const auto& counters = r.counters;
    // at() throws on a missing key, so both runs are looked up before their counters are read.
    if (counters.count(kRenderer) && counters.count(kRaw))
        std::printf(
            "allocations per steady frame, the driver's included: renderer %.0f, raw draw %.0f\n",
            counters.at(kRenderer).at("allocs_per_frame"),
            counters.at(kRaw).at("allocs_per_frame"));
    return goals.Finish();
}
