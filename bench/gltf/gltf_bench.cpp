// A 200,978-triangle model read from a generated .glb in a content bundle, drawn by the
// renderer at 1080x1920 (its material on Unlit/Color, so both sides shade the same way),
// against the model's own buffers (positions, normals, indices) drawn with plain
// glDrawElements by a minimal program into a frame buffer of the same size, in the same
// process and context. The model's loading time
// is printed against reading its bytes from the bundle.
#include <benchmark/benchmark.h>

#include <GLES3/gl3.h>

#include <fmt/format.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>

#include <unistd.h>

#include "bench/support/Goals.h"
#include "bench/support/RawGl.h"
#include "engine/content/Bundle.h"
#include "engine/content/BundleWriter.h"
#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/gl/Renderer.h"
#include "engine/gltf/Register.h"
#include "engine/input/Screen.h"
#include "engine/render/Camera.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Shader.h"
#include "engine/scene/Template.h"

namespace {

constexpr int kSide = 318;  // vertices per side: 2 * 317 * 317 = 200,978 triangles
constexpr int kWidth = 1080, kHeight = 1920;

void Put(std::vector<std::uint8_t>& out, const void* data, std::size_t n) {
    const auto* p = static_cast<const std::uint8_t*>(data);
    out.insert(out.end(), p, p + n);
}
// Copies the value's bytes in the machine's own order. The GLB container is little-endian, so the
// generated file relies on a little-endian host.
void Put32(std::vector<std::uint8_t>& out, std::uint32_t v) {
    Put(out, &v, 4);
}

// A grid of kSide x kSide vertices over the unit square, one red material.
std::vector<std::uint8_t> GridGlb() {
    std::vector<std::uint8_t> bin;
    for (int y = 0; y < kSide; ++y)
        for (int x = 0; x < kSide; ++x) {
            // The divisor is kSide - 1, so the last vertex lands exactly on the edge: x = 0 gives
            // -0.5 and x = 317 gives 0.5. These are the bounds the POSITION accessor declares
            // below, and they must change together.
            const float p[3] = {x / float(kSide - 1) - 0.5f, y / float(kSide - 1) - 0.5f, 0.f};
            Put(bin, p, sizeof p);
        }
    // Taken before any index is appended, so it is both the length of the position view and the
    // offset of the index view. 318 * 318 vertices of 12 bytes make 1,213,488, a multiple of 4,
    // which keeps the 32-bit indices aligned.
    const std::size_t positionBytes = bin.size();
    std::size_t indexCount = 0;
    // Stops one row and one column early, because each cell also uses the vertices above and to
    // the right: 317 * 317 cells, 602,934 indices.
    for (int y = 0; y + 1 < kSide; ++y)
        for (int x = 0; x + 1 < kSide; ++x) {
            const auto i = static_cast<std::uint32_t>(y * kSide + x);
            const auto side = static_cast<std::uint32_t>(kSide);
            // Two triangles that share the cell's diagonal and wind the same way. The first cell
            // gives 0, 1, 319 and 0, 319, 318.
            for (std::uint32_t v : {i, i + 1, i + side + 1, i, i + side + 1, i + side})
                Put32(bin, v);
            indexCount += 6;
        }
    const int vertices = kSide * kSide;
    // Doubled braces are literal ones for fmt. The six placeholders take, in order, the buffer
    // length, the position view's length, the index view's offset and length, the vertex count and
    // the index count. No NORMAL attribute is listed, so the loader has to compute the normals.
    std::string json = fmt::format(
        R"({{"asset":{{"version":"2.0"}},"scene":0,"scenes":[{{"nodes":[0]}}],)"
        R"("nodes":[{{"name":"Grid","mesh":0}}],)"
        R"("meshes":[{{"primitives":[{{"attributes":{{"POSITION":0}},"indices":1,"material":0}}]}}],)"
        R"("materials":[{{"pbrMetallicRoughness":{{"baseColorFactor":[1,0,0,1]}}}}],)"
        R"("buffers":[{{"byteLength":{}}}],)"
        R"("bufferViews":[{{"buffer":0,"byteLength":{}}},{{"buffer":0,"byteOffset":{},"byteLength":{}}}],)"
        R"("accessors":[{{"bufferView":0,"componentType":5126,"count":{},"type":"VEC3",)"
        R"("min":[-0.5,-0.5,0],"max":[0.5,0.5,0]}},)"
        R"({{"bufferView":1,"componentType":5125,"count":{},"type":"SCALAR"}}]}})",
        bin.size(), positionBytes, positionBytes, bin.size() - positionBytes, vertices, indexCount);
    while (json.size() % 4) json += ' ';
    // GLB chunks must end on a 4-byte boundary, hence the spaces added to the JSON above. It has
    // to be padded before the lengths here are written. The binary chunk holds only 4-byte values
    // and needs no padding.
    std::vector<std::uint8_t> glb = {'g', 'l', 'T', 'F'};
    Put32(glb, 2);
    // The total counts the 12-byte file header, an 8-byte header for each of the two chunks, and
    // both payloads.
    Put32(glb, static_cast<std::uint32_t>(12 + 8 + json.size() + 8 + bin.size()));
    Put32(glb, static_cast<std::uint32_t>(json.size()));
    // The chunk type, which reads "JSON" as little-endian bytes; the one for the binary chunk
    // below reads "BIN" and a zero byte.
    Put32(glb, 0x4E4F534A);
    Put(glb, json.data(), json.size());
    Put32(glb, static_cast<std::uint32_t>(bin.size()));
    Put32(glb, 0x004E4942);
    Put(glb, bin.data(), bin.size());
    return glb;
}

// The world is declared first and so destroyed last, after the renderer and the bundle that were
// given it. A null model means that set-up failed, and error then says why.
struct Scene {
    engine::World world;
    std::unique_ptr<engine::Renderer> renderer;
    std::shared_ptr<engine::Bundle> bundle;
    std::shared_ptr<engine::ModelAsset> model;
    std::filesystem::path file;
    std::string error;

    // Each failing step records its message and returns before model is set, so the benchmarks
    // need to test only model.
    Scene() {
        engine::Screen::SetSize(kWidth, kHeight);
        auto made = engine::Renderer::CreateHeadless(world);
        if (!made) {
            error = made.error();
            return;
        }
        renderer = std::move(*made);
        engine::RegisterGltfAssets();
        // The process id keeps two runs at the same time from writing the same bundle.
        file = std::filesystem::temp_directory_path() /
               ("vireo-gltf-bench-" + std::to_string(::getpid()) + ".bundle");
        engine::BundleWriter writer("bench");
        writer.Add("grid", engine::AssetType::Model, "assets/grid.glb", GridGlb());
        if (engine::Status s = writer.Write(file); !s) {
            error = s.error();
            return;
        }
        engine::BundleOptions options;
        options.world = &world;
        auto opened = engine::Bundle::LoadFromFile(file, options);
        if (!opened) {
            error = opened.error();
            return;
        }
        bundle = *opened;
        auto loaded = bundle->LoadAsset<engine::ModelAsset>("grid");
        if (!loaded) {
            error = loaded.error();
            return;
        }
        model = *loaded;
        model->Materials()[0]->SetShader(engine::Shader::Find("Unlit/Color"));
        engine::GameObject* eye = world.CreateObject("Camera");
        eye->GetTransform().SetPosition({0, 0, -1});
        auto* camera = eye->AddComponent<engine::Camera>();
        camera->clearFlags = engine::CameraClearFlags::SolidColor;
        camera->fieldOfView = 60.f;
        engine::Instantiate(*model->Template()->Root());
        // Runs a frame on the finished scene before any benchmark starts its clock.
        world.RunFrame(1 / 60.0);
    }
    // Also runs after a failed set-up, since the constructor returns normally. The error_code
    // overload keeps a missing file from throwing out of a destructor.
    ~Scene() {
        std::error_code ec;
        std::filesystem::remove(file, ec);
    }
    // Built on the first call and shared by the three benchmarks, so its set-up falls outside
    // their timed loops as long as Get is called before them.
    static Scene& Get() {
        static Scene scene;
        return scene;
    }
};

// Frames of both kinds one after the other, each timed on its own, so that the machine's
// other load falls on both alike.
void BM_ModelFrameAgainstRawDraw(benchmark::State& state) {
    Scene& scene = Scene::Get();
    if (!scene.model) return state.SkipWithError(scene.error.c_str());
    // The raw draw creates and uses its GL objects in the renderer's context, so that context must
    // be current first.
    scene.renderer->Surface().MakeCurrent();
    auto* eye = scene.world.Find("Camera")->GetComponent<engine::Camera>();
    // The projection stands on the left, so a world position goes through the camera matrix first.
    // The raw draw gets the same matrix as the renderer's camera, and both sides cover the same
    // pixels.
    const glm::mat4 vp = eye->ProjectionMatrix() * eye->WorldToCameraMatrix();
    // The same buffers (positions, the normals the loader computed, indices), drawn raw.
    const vireo::bench::RawMeshDraw raw(*scene.model->Meshes()[0], kWidth, kHeight);
    // Both sides draw before the clock starts, and glFinish below drains that work so that it
    // isn't charged to the first timed frame.
    raw.Frame(&vp[0][0]);
    for (int i = 0; i < 2; ++i) scene.renderer->RenderNow(scene.world).IgnoreError();
    glFinish();
    using Clock = std::chrono::steady_clock;
    Clock::duration rawTime{}, modelTime{};
    for (auto _ : state) {
        const auto t0 = Clock::now();
        raw.Frame(&vp[0][0]);
        const auto t1 = Clock::now();
        if (engine::Status s = scene.renderer->RenderNow(scene.world); !s)
            return state.SkipWithError(s.error().c_str());
        // Waits for the GPU, so the model's time covers the drawing itself and not just the
        // issuing of commands.
        glFinish();
        const auto t2 = Clock::now();
        rawTime += t1 - t0;
        modelTime += t2 - t1;
    }
    // The library's own time covers both draws together, so the comparison uses these per-frame
    // averages instead.
    const double n = static_cast<double>(state.iterations());
    state.counters["raw_ms"] = std::chrono::duration<double, std::milli>(rawTime).count() / n;
    state.counters["model_ms"] = std::chrono::duration<double, std::milli>(modelTime).count() / n;
}
// The minimum time becomes part of the run's name, which main looks up as "/min_time:3.000".
// Change both together, here and for the two benchmarks below.
BENCHMARK(BM_ModelFrameAgainstRawDraw)->Unit(benchmark::kMillisecond)->MinTime(3.0);

// Reading the model's entry, and decoding it into meshes, materials and objects.
void BM_ReadModelBytes(benchmark::State& state) {
    Scene& scene = Scene::Get();
    if (!scene.model) return state.SkipWithError(scene.error.c_str());
    std::vector<std::uint8_t> bytes;
    for (auto _ : state) {
        if (engine::Status s = scene.bundle->ReadAssetBytes("grid", bytes); !s)
            return state.SkipWithError(s.error().c_str());
        benchmark::DoNotOptimize(bytes.data());
    }
}
BENCHMARK(BM_ReadModelBytes)->Unit(benchmark::kMillisecond)->MinTime(1.0);

// Reads the entry again in each iteration, so this time includes what BM_ReadModelBytes measures.
// It calls the loader directly instead of LoadAsset, and the result goes out of scope inside the
// timed loop.
void BM_LoadModel(benchmark::State& state) {
    Scene& scene = Scene::Get();
    if (!scene.model) return state.SkipWithError(scene.error.c_str());
    std::vector<std::uint8_t> bytes;
    for (auto _ : state) {
        if (engine::Status s = scene.bundle->ReadAssetBytes("grid", bytes); !s)
            return state.SkipWithError(s.error().c_str());
        auto model = engine::LoadGltfModel("grid", bytes, *scene.bundle);
        if (!model) return state.SkipWithError(model.error().c_str());
        benchmark::DoNotOptimize(model->get());
    }
}
BENCHMARK(BM_LoadModel)->Unit(benchmark::kMillisecond)->MinTime(1.0);

}  // namespace

int main(int argc, char** argv) {
    vireo::bench::Results r = vireo::bench::RunAll(argc, argv);
    vireo::bench::Goals goals(&r);
    // The run is absent when a filter leaves it out; the count test then skips the goal, where at
    // would throw.
    const std::string kFrames = "BM_ModelFrameAgainstRawDraw/min_time:3.000";
    if (r.counters.count(kFrames))
        goals.RatioAtMost(
            "model frame / raw glDrawElements (200,978 triangles from a .glb, 1080x1920)",
            r.counters.at(kFrames).at("model_ms"), r.counters.at(kFrames).at("raw_ms"), 1.2, "ms");
    // Gives 0 for an absent run, which the test before the printf uses to skip the line and avoid
    // dividing by zero.
    const auto seconds = [&r](const char* run) {
        auto it = r.seconds.find(run);
        return it == r.seconds.end() ? 0.0 : it->second;
    };
    const double load = seconds("BM_LoadModel/min_time:1.000");
    const double read = seconds("BM_ReadModelBytes/min_time:1.000");
    if (load > 0 && read > 0)
        std::printf("loading the model: %.1f ms, reading its entry: %.1f ms (%.1fx)\n", load * 1e3,
                    read * 1e3, load / read);
    return goals.Finish();
}
