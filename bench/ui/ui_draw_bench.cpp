// The user interface of the application's main scene drawn at 1080x1920 through the renderer
// (the demo catalogue loaded, a category's list open with its covers, as tests/steady runs
// it), against the same quads drawn in one batched draw by a minimal GL program into a frame
// buffer of the same size, in the same process and context (the goal is checked on frames
// taken in turns, the benchmark runs print each alone); with the draw calls of the frame,
// the cost and allocations of building the draw list (none), and the heap allocations of a
// steady rendered frame against those of plain draws of the same batches (the driver's own:
// Mesa's llvmpipe allocates for draw calls and state changes).
#include <benchmark/benchmark.h>

#include <GLES3/gl3.h>

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "arsdk/session/ArSession.h"
#include "bench/support/FrameAllocations.h"
#include "bench/support/Goals.h"
#include "bench/support/RawGl.h"
#include "engine/content/Texture.h"
#include "engine/core/World.h"
#include "engine/font/TextLayout.h"
#include "engine/gl/Renderer.h"
#include "engine/input/Screen.h"
#include "engine/net/WebRequests.h"
#include "engine/scenemanager/SceneManager.h"
#include "engine/storage/DataFolder.h"
#include "engine/storage/SettingsStore.h"
#include "engine/ui/Canvas.h"
#include "engine/uidraw/UiDrawBuilder.h"
#include "src/app/AppRegister.h"
#include "src/app/MainAppHandler.h"
#include "src/download/AppManifestHandler.h"
#include "src/ui/MessagePanel.h"
#include "tests/support/RunUntil.h"
#include "tools/vireo/DemoContent.h"
#include "tools/vireo/DemoServer.h"

namespace {

constexpr int kWidth = 1080, kHeight = 1920;

// True once the application exists, its categories are loaded, the manifest panel is closed, the
// start canvas is off and no web request is pending. The null test comes first because the
// instance may not exist in the first frames.
bool Settled(engine::World& world) {
    const vireo::MainAppHandler* app = vireo::MainAppHandler::Instance.Get();
    return app && app->categories && !app->manifestDownloadPanel->IsOpen() &&
           !app->appStartCanvas->Enabled() && engine::WebRequests::Of(world).PendingCount() == 0;
}

// Start-up over (real time), the covers of the open list arrived.
bool Settle(engine::World& world) {
    if (!vireo::test::RunUntil(
            world, [&] { return Settled(world); }, 30.0))
        return false;
    // A settled state can be brief: the world runs on for two seconds of real time so that
    // requests started late show up, and is then tested again. The result of this middle wait is
    // not needed, since it only passes time.
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    vireo::test::RunUntil(
        world, [&] { return std::chrono::steady_clock::now() > until; }, 10.0);
    return vireo::test::RunUntil(
        world, [&] { return Settled(world); }, 30.0);
}

// The application's main scene with everything it runs on, built once and shared by the
// benchmarks. The constructor returns early on failure with `error` set and `renderer` still null,
// so a non-null renderer means that every step succeeded; users test it before touching the scene.
// Members are destroyed in reverse order, so the server and the settings outlive the world.
struct Scene {
    vireo::DemoServer server;
    std::filesystem::path data;
    std::unique_ptr<engine::SettingsStore> settings = engine::SettingsStore::InMemory();
    std::unique_ptr<engine::World> world = std::make_unique<engine::World>();
    std::unique_ptr<engine::Renderer> renderer;
    std::string error;

    Scene() {
        engine::Screen::SetSize(kWidth, kHeight);
        vireo::RegisterApplication();
        // The position in this list is the build index: LoadScene below asks for 1, which is
        // Scenes/Main.
        engine::SceneManager::SetBuildScenes({"Scenes/Initialization", "Scenes/Main"});
        if (engine::Status s = server.Start(VIREO_DEMO_SERVED); !s) {
            error = s.error();
            return;
        }
        // The server has to be running by now, as the content is prepared against it; the
        // resulting address must be set before the scene loads and asks for the manifest.
        auto url = vireo::PrepareDemoContent(VIREO_DEMO_SERVED, server);
        if (!url) {
            error = url.error();
            return;
        }
        vireo::AppManifestHandler::SetManifestUrlOverride(*url);
        // mkdtemp replaces the six X in place, so this has to be a writable array and not a
        // pointer to a literal.
        char folder[] = "/tmp/vireo-ui-bench-XXXXXX";
        if (!mkdtemp(folder)) {
            error = "no temporary folder";
            return;
        }
        data = folder;
        // A new data folder and settings held in memory keep files and choices of earlier runs out
        // of the measured scene. Both are put in place before the scene loads.
        engine::DataFolder::Set(data);
        engine::Settings::Use(settings.get());
        engine::Settings::SetInt("disclaimerread", 1);
        engine::Settings::SetInt("tutorialwatched", 1);
        if (engine::Status s = engine::SceneManager::LoadScene(*world, 1); !s) {
            error = s.error();
            return;
        }
        if (!Settle(*world)) {
            error = "start-up did not settle";
            return;
        }
        // Opened only after start-up has settled, then settled again so that the covers of the
        // list are loaded before a frame is measured.
        vireo::MainAppHandler::Instance.Get()->OpenCategory("museums");
        if (!Settle(*world)) {
            error = "the list did not settle";
            return;
        }
        // Created last, since a non-null renderer is the sign that the set-up is complete.
        auto made = engine::Renderer::CreateHeadless(*world);
        if (!made) {
            error = made.error();
            return;
        }
        renderer = std::move(*made);
    }
    ~Scene() {
        // The renderer was created for the world and goes first. The settings are detached before
        // the member that owns them is destroyed, and the data folder is removed once the world no
        // longer runs.
        renderer.reset();
        world.reset();
        engine::Settings::Use(nullptr);
        arsdk::ArSession::Reset();
        // With an error code the removal reports failure without throwing, which a destructor must
        // not do. The path is empty when the set-up stopped before the folder was made.
        std::error_code ec;
        if (!data.empty()) std::filesystem::remove_all(data, ec);
    }
    static Scene& Get() {
        // Built on first use and kept until the process exits. A failed set-up is not tried again:
        // each benchmark then reports the same error.
        static Scene scene;
        return scene;
    }
};

// The frame's quads with the least GL can do: one program (vertex colour times one texture,
// straight alpha), one buffer pair, one draw, the textures' pixels sampled from one texture
// of the glyph atlas's size.
struct RawQuads {
    // Construction, drawing and destruction all call GL, so the renderer's context has to be
    // current for the whole life of this object; its users call MakeCurrent first.
    vireo::bench::RawTarget target{kWidth, kHeight};
    GLuint program = 0, vao = 0, buffers[2] = {}, texture = 0;
    GLint matrix = -1;
    GLsizei count = 0;

    explicit RawQuads(const engine::UiDrawList& list) {
        // The attribute locations 0, 3 and 4 have to agree with the glVertexAttribPointer calls
        // below.
        const char* vs =
            "#version 300 es\nlayout(location = 0) in vec2 p; layout(location = 3) in vec2 uv;\n"
            "layout(location = 4) in vec4 color; uniform mat4 m; out vec2 v_uv; out vec4 v_c;\n"
            "void main() { gl_Position = m * vec4(p, 0.0, 1.0); v_uv = uv; v_c = color; }\n";
        const char* fs =
            "#version 300 es\nprecision highp float; uniform sampler2D t; in vec2 v_uv;\n"
            "in vec4 v_c; out vec4 c;\nvoid main() { c = texture(t, v_uv) * v_c; }\n";
        program = vireo::bench::CompileProgram(vs, fs);
        matrix = glGetUniformLocation(program, "m");
        // Four vertices and six indices make a quad of two triangles: quad 1 becomes 4, 5, 6 and
        // 6, 7, 4. This relies on the list storing the four corners of each quad next to each
        // other, in order around its edge.
        std::vector<std::uint32_t> indices;
        for (std::uint32_t q = 0; q < list.QuadCount(); ++q)
            indices.insert(indices.end(),
                           {q * 4, q * 4 + 1, q * 4 + 2, q * 4 + 2, q * 4 + 3, q * 4});
        glGenVertexArrays(1, &vao);
        glGenBuffers(2, buffers);
        // The vertex array records the attribute pointers and the index buffer binding, so both
        // buffers are set up while it is bound. Frame then needs to bind only the vertex array.
        glBindVertexArray(vao);
        glBindBuffer(GL_ARRAY_BUFFER, buffers[0]);
        glBufferData(GL_ARRAY_BUFFER,
                     static_cast<GLsizeiptr>(list.vertices.size() * sizeof(engine::UiVertex)),
                     list.vertices.data(), GL_STATIC_DRAW);
        const auto stride = static_cast<GLsizei>(sizeof(engine::UiVertex));
        glEnableVertexAttribArray(0);
        glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, stride, nullptr);
        glEnableVertexAttribArray(3);
        glVertexAttribPointer(3, 2, GL_FLOAT, GL_FALSE, stride,
                              reinterpret_cast<const void*>(offsetof(engine::UiVertex, uv)));
        glEnableVertexAttribArray(4);
        // Normalized bytes: a colour channel of 255 reaches the shader as 1.0.
        glVertexAttribPointer(4, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride,
                              reinterpret_cast<const void*>(offsetof(engine::UiVertex, color)));
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, buffers[1]);
        // Each index is a 32-bit number, hence 4 bytes, and is drawn as GL_UNSIGNED_INT.
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indices.size() * 4),
                     indices.data(), GL_STATIC_DRAW);
        glBindVertexArray(0);
        count = static_cast<GLsizei>(indices.size());
        const engine::Texture& atlas = *engine::GlyphAtlas();
        glGenTextures(1, &texture);
        glBindTexture(GL_TEXTURE_2D, texture);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, atlas.Width(), atlas.Height(), 0, GL_RGBA,
                     GL_UNSIGNED_BYTE, atlas.Pixels().data());
        // Only level 0 is uploaded. The default minifying filter needs mipmaps, and without this
        // line the texture would be incomplete and sample as black.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    }
    ~RawQuads() {
        glDeleteProgram(program);
        glDeleteVertexArrays(1, &vao);
        glDeleteBuffers(2, buffers);
        glDeleteTextures(1, &texture);
        // Ranges adds textures to `made` while the object lives; they are released here with the
        // rest.
        for (auto& [source, t] : made) glDeleteTextures(1, &t);
    }
    struct Range {
        // Both numbers count quads; Frame turns them into indices and bytes.
        std::uint32_t first = 0, quads = 0;
        GLuint texture = 0;
    };
    // A GL texture of each batch's texture (made once), for draws that switch textures as the
    // batches do.
    std::vector<Range> Ranges(const engine::UiDrawList& list) {
        std::vector<Range> out;
        for (const engine::UiBatch& b : list.batches) {
            // Batches without a texture, and those of the glyph atlas, use the atlas copy that the
            // constructor uploaded.
            GLuint t = texture;
            if (b.texture && b.texture.get() != engine::GlyphAtlas().get()) {
                // Looked up by address, so batches that share a texture share one upload. The
                // textures have to stay alive while `made` is in use, because the map does not own
                // them.
                auto it = made.find(b.texture.get());
                if (it == made.end()) {
                    GLuint fresh = 0;
                    glGenTextures(1, &fresh);
                    glBindTexture(GL_TEXTURE_2D, fresh);
                    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, b.texture->Width(),
                                 b.texture->Height(), 0, GL_RGBA, GL_UNSIGNED_BYTE,
                                 b.texture->Pixels().data());
                    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
                    it = made.emplace(b.texture.get(), fresh).first;
                }
                t = it->second;
            }
            // One range per batch, in the list's order, which blending depends on where quads
            // overlap.
            out.push_back({b.firstQuad, b.quadCount, t});
        }
        return out;
    }
    std::map<const engine::Texture*, GLuint> made;

    // `ranges`: the draws; empty: one draw of every quad.
    void Frame(const std::vector<Range>& ranges = {}) const {
        // Clearing obeys the scissor rectangle, so a scissor left on by the renderer in the shared
        // context would clear only a part of the target. Frame sets the state it needs on each
        // call, because the renderer's frames may run in between.
        glDisable(GL_SCISSOR_TEST);
        target.BindAndClear();
        glDisable(GL_DEPTH_TEST);
        glEnable(GL_BLEND);
        // Colour is mixed by source alpha while alpha itself adds up: a half transparent quad over
        // an opaque pixel gives 0.5 + 1 * 0.5 = 1, so the target stays opaque there.
        glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        glUseProgram(program);
        // Column by column, as GL expects: maps pixels to clip space, so x = 0, 540 and 1080
        // become -1, 0 and 1, and y = 1920 becomes 1 at the top.
        const float m[16] = {2.f / kWidth, 0,  0, 0, 0, 2.f / kHeight, 0, 0, 0, 0, 1, 0,
                             -1,           -1, 0, 1};
        glUniformMatrix4fv(matrix, 1, GL_FALSE, m);
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, texture);
        glBindVertexArray(vao);
        if (ranges.empty()) glDrawElements(GL_TRIANGLES, count, GL_UNSIGNED_INT, nullptr);
        for (const Range& d : ranges) {
            glBindTexture(GL_TEXTURE_2D, d.texture);
            // The last argument is a byte offset into the index buffer, six indices of 4 bytes per
            // quad: a batch that starts at quad 10 begins at byte 240.
            glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(d.quads * 6), GL_UNSIGNED_INT,
                           reinterpret_cast<const void*>(std::size_t(d.first) * 6 * 4));
        }
        // Waits until the drawing is done, so that the measured time holds the rendering and not
        // just the issuing of commands.
        glFinish();
    }
};

void BM_RawQuads(benchmark::State& state) {
    Scene& scene = Scene::Get();
    if (!scene.renderer) return state.SkipWithError(scene.error.c_str());
    engine::UiDrawBuilder builder;
    engine::UiDrawList list;
    // The list is built once, outside the timing: this benchmark measures only the drawing of
    // finished quads.
    builder.Build(*scene.world, list);
    scene.renderer->Surface().MakeCurrent();
    RawQuads raw(list);
    // One frame before the mark keeps what the driver does on first use out of the counts.
    raw.Frame();
    const vireo::bench::AllocationMark mark;
    for (auto _ : state) raw.Frame();
    vireo::bench::RecordAllocations(state, mark);
    state.counters["quads"] = list.QuadCount();
    // The number of batches in the list, which main prints as the frame's draw calls; this
    // benchmark itself draws once per frame.
    state.counters["draw_calls"] = static_cast<double>(list.batches.size());
}
BENCHMARK(BM_RawQuads)->Unit(benchmark::kMillisecond)->MinTime(1.0);

// The same quads in as many plain draws as the frame's batches, each with its batch's texture:
// the driver's allocations for those draw calls.
void BM_RawQuadsPerBatch(benchmark::State& state) {
    Scene& scene = Scene::Get();
    if (!scene.renderer) return state.SkipWithError(scene.error.c_str());
    engine::UiDrawBuilder builder;
    engine::UiDrawList list;
    builder.Build(*scene.world, list);
    scene.renderer->Surface().MakeCurrent();
    RawQuads raw(list);
    // Uploads the batches' textures before the mark, so the loop only binds and draws them.
    const std::vector<RawQuads::Range> ranges = raw.Ranges(list);
    raw.Frame(ranges);
    const vireo::bench::AllocationMark mark;
    for (auto _ : state) raw.Frame(ranges);
    vireo::bench::RecordAllocations(state, mark);
}
BENCHMARK(BM_RawQuadsPerBatch)->Unit(benchmark::kMillisecond)->MinTime(1.0);

// The draw list alone (the CPU side of the canvas pass): what the frame's graphics become.
void BM_BuildDrawList(benchmark::State& state) {
    Scene& scene = Scene::Get();
    // No GL is used here, but a null renderer also means that the scene is not ready.
    if (!scene.renderer) return state.SkipWithError(scene.error.c_str());
    engine::UiDrawBuilder builder;
    engine::UiDrawList list;
    // A first build lets the builder and the list grow to their size before the mark. The same two
    // objects are used again in the loop, which the goal of no allocations counts on.
    builder.Build(*scene.world, list);
    const vireo::bench::AllocationMark mark;
    for (auto _ : state) {
        builder.Build(*scene.world, list);
        benchmark::DoNotOptimize(list.vertices.data());
    }
    vireo::bench::RecordAllocations(state, mark);
}
BENCHMARK(BM_BuildDrawList)->Unit(benchmark::kMicrosecond);

void BM_MainSceneUi(benchmark::State& state) {
    Scene& scene = Scene::Get();
    if (!scene.renderer) return state.SkipWithError(scene.error.c_str());
    // Untimed frames to reach a steady state. Their errors can be ignored, because the loop
    // reports one if rendering still fails.
    for (int i = 0; i < 3; ++i) scene.renderer->RenderNow(*scene.world).IgnoreError();
    // Ends the work of the warm-up frames, so that it does not run into the first timed one.
    glFinish();
    const vireo::bench::AllocationMark mark;
    for (auto _ : state) {
        if (engine::Status s = scene.renderer->RenderNow(*scene.world); !s)
            return state.SkipWithError(s.error().c_str());
        glFinish();
    }
    vireo::bench::RecordAllocations(state, mark);
}
BENCHMARK(BM_MainSceneUi)->Unit(benchmark::kMillisecond)->MinTime(1.0);

// The two frames taken in turns, so that a busy machine slows both alike: the medians of
// each, in ms.
std::pair<double, double> InterleavedMedians(int pairs) {
    // Both frames are drawn in the renderer's context. The pair holds the renderer's median first
    // and the raw one second, the order in which main unpacks it; without a scene both are 0.
    Scene& scene = Scene::Get();
    if (!scene.renderer) return {0, 0};
    engine::UiDrawBuilder builder;
    engine::UiDrawList list;
    builder.Build(*scene.world, list);
    scene.renderer->Surface().MakeCurrent();
    RawQuads raw(list);
    return vireo::bench::MediansInTurns(
        pairs,
        [&] {
            scene.renderer->RenderNow(*scene.world).IgnoreError();
            glFinish();
        },
        [&] { raw.Frame(); });
}

}  // namespace

int main(int argc, char** argv) {
    // Switched on before any benchmark runs, since the marks taken there are to tell the driver's
    // allocations from the renderer's own.
    vireo::bench::CountDriverAllocations(true);
    // The library adds the minimum time to the name of a benchmark registered with MinTime, so
    // these strings change with MinTime(1.0). BM_BuildDrawList has none and keeps its plain name.
    const std::string kOurs = "BM_MainSceneUi/min_time:1.000";
    const std::string kRaw = "BM_RawQuads/min_time:1.000";
    vireo::bench::Results r = vireo::bench::RunAll(argc, argv);
    vireo::bench::Goals goals(&r);
    goals.CounterAtMost("allocations per draw list of the main scene", "BM_BuildDrawList",
                        "allocs_per_frame", 0);
    goals.CounterAtMost("the renderer's own allocations per steady frame (the driver's set apart)",
                        kOurs, "own_allocs_per_frame", 0);
    // Measured apart from the benchmark runs, whose separate times could differ just because the
    // machine was busier during one of them.
    const auto [ours, raw] = InterleavedMedians(80);
    goals.RatioAtMost(
        "main scene's interface through the renderer / its quads in one raw draw "
        "(1080x1920; medians of 80 frames each, taken in turns)",
        ours, raw, 1.5, "ms");
    const auto& counters = r.counters;
    const std::string kPerBatch = "BM_RawQuadsPerBatch/min_time:1.000";
    // A filter on the command line can leave benchmarks out, and at() throws for a name that is
    // absent, so the summary is printed only when all three have counters.
    if (counters.count(kOurs) && counters.count(kRaw) && counters.count(kPerBatch)) {
        const double own = counters.at(kOurs).at("allocs_per_frame");
        const double driver = counters.at(kPerBatch).at("allocs_per_frame");
        // Both numbers come from the raw benchmark, which records the size of the list it was
        // given.
        std::printf("draw calls per frame: %.0f (%.0f quads)\n", counters.at(kRaw).at("draw_calls"),
                    counters.at(kRaw).at("quads"));
        std::printf(
            "allocations per steady frame, the driver's included: renderer %.0f, the same draws in "
            "plain GL (the "
            "driver's) %.0f, one plain draw %.0f\n",
            own, driver, counters.at(kRaw).at("allocs_per_frame"));
        // The driver's included: llvmpipe allocates for draws, clears and state changes.
    }
    return goals.Finish();
}
