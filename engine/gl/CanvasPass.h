#pragma once
// Where the user interface is drawn into the frame, private to engine/gl. The renderer calls
// its canvas pass at two points of a frame: for each camera after its opaque and cut-out
// objects (the world-space canvases that camera sees, depth-tested against them), and once
// after every camera (the screen-space canvases over the whole frame, with a cleared depth
// buffer). Every renderer starts with the user interface's (UiCanvasPass.h); another can
// take its place:
//
//   renderer->SetCanvasPass(std::make_unique<MyCanvasPass>());   // engine/gl code
//
// With none (SetCanvasPass(nullptr)), nothing is drawn at those points. The pass draws
// through the device (programs of "UI/Default", a StreamBuffer for its geometry); the
// viewport and framebuffer are set. It draws and changes nothing else: the frame's cameras,
// renderers and materials stay as they were (World::Destroy waits for the end of the frame;
// DestroyImmediate is not for it).
#include <cstdint>

#include <glm/mat4x4.hpp>
#include <glm/vec2.hpp>
#include <glm/vec4.hpp>

namespace engine {
class Camera;
class World;
}  // namespace engine

namespace engine::gl {

class GlDevice;

struct CameraView {
    const Camera& camera;
    glm::mat4 viewProjection;
    std::uint32_t cullingMask;  // bit n: layer n
    glm::ivec4 viewport;        // x, y, width, height in pixels of the target
};

class CanvasPass {
public:
    virtual ~CanvasPass() = default;
    // After the camera's opaque objects, before its transparent ones.
    virtual void DrawWorldSpace(GlDevice& device, World& world, const CameraView& view) = 0;
    // After every camera, over the frame of `frameSize` pixels.
    virtual void DrawOverlay(GlDevice& device, World& world, glm::ivec2 frameSize) = 0;
};

}  // namespace engine::gl
