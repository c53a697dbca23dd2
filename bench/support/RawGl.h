#pragma once
// Raw OpenGL ES baselines for the rendering benchmarks: the least GL can do for a frame, to
// set the renderer's frames against, in the renderer's own context (make it current first).
//
//   vireo::bench::RawMeshDraw raw(*mesh, 1080, 1920);
//   auto [ours, plain] = vireo::bench::MediansInTurns(80, [&] { renderer->RenderNow(world); },
//                                                     [&] { raw.Frame(&viewProjection[0][0]); });
#include <functional>
#include <utility>

namespace engine {
class Mesh;
}

namespace vireo::bench {

// A linked program of GLSL ES 3.00 sources (with their #version line); 0 when it fails.
unsigned CompileProgram(const char* vertexSource, const char* fragmentSource);

// An off-screen frame: RGBA8 colour and 24-bit depth with stencil.
class RawTarget {
public:
    RawTarget(int width, int height);
    ~RawTarget();
    RawTarget(const RawTarget&) = delete;
    RawTarget& operator=(const RawTarget&) = delete;
    // Binds it, sets the viewport and clears colour (black) and depth.
    void BindAndClear() const;

private:
    int width_, height_;
    unsigned framebuffer_ = 0, renderbuffers_[2] = {};
};

// A mesh's positions (and normals, when it has them, fed to the vertex stage as the
// renderer's are) and indices drawn in one glDrawElements with a flat colour, depth tested.
class RawMeshDraw {
public:
    RawMeshDraw(const engine::Mesh& mesh, int width, int height);
    ~RawMeshDraw();
    RawMeshDraw(const RawMeshDraw&) = delete;
    RawMeshDraw& operator=(const RawMeshDraw&) = delete;
    // One frame, finished (glFinish).
    void Frame(const float* viewProjection) const;

private:
    RawTarget target_;
    unsigned program_ = 0, vao_ = 0, buffers_[3] = {};
    int matrix_ = -1, bend_ = -1, count_ = 0;
};

// Frames of two kinds taken in turns, each timed on its own, so that a busy machine slows
// both alike; both should end with glFinish. The medians in ms: {first, second}.
std::pair<double, double> MediansInTurns(int pairs, const std::function<void()>& first,
                                         const std::function<void()>& second);

}  // namespace vireo::bench
