/*
 * Draws a world's cameras into an off-screen frame or their target textures, and reads the pixels
 * back. Render gathers cameras, lights and mesh renderers in one walk of the object tree, then
 * RenderCamera turns the visible meshes into sorted draw items for each camera, and the overlay
 * canvases go on top. For a surface that draws every frame, a world hook calls Render and the
 * result is copied to the window; otherwise RenderNow or Blit must be called before ReadFrame. The
 * public calls that touch GL make the surface's context current first, and drawing shares the
 * device's camera and scene values, which have to be set before Use.
 */
#include "engine/gl/Renderer.h"
#include "engine/gl/HeadlessSurface.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <string>

#include <glm/gtc/matrix_transform.hpp>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/gl/CanvasPass.h"
#include "engine/gl/GlDevice.h"
#include "engine/gl/UiCanvasPass.h"
#include "engine/input/Screen.h"
#include "engine/render/BuiltinShaders.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/RenderSettings.h"
#include "engine/render/RenderTexture.h"

namespace engine {
namespace {

using gl::GlDevice;
using gl::GlProgram;
using gl::LightUniforms;

// The off-screen frame every camera without a target texture draws into.
struct Frame {
    GLuint framebuffer = 0, color = 0, depth = 0;
    glm::ivec2 size{0};

    // Works on an empty frame too, since GL ignores the name 0 in deletes. Needs the context
    // current.
    void Release() {
        glDeleteFramebuffers(1, &framebuffer);
        glDeleteRenderbuffers(1, &color);
        glDeleteRenderbuffers(1, &depth);
        framebuffer = color = depth = 0;
        size = {0, 0};
    }
    // Keeps the buffers while the size is unchanged and otherwise remakes them, which loses their
    // contents. `size` is set only after the completeness check, and a failure releases
    // everything, so the next call starts again from nothing.
    Status Ensure(glm::ivec2 wanted) {
        if (framebuffer && size == wanted) return {};
        Release();
        glGenFramebuffers(1, &framebuffer);
        glGenRenderbuffers(1, &color);
        glGenRenderbuffers(1, &depth);
        glBindRenderbuffer(GL_RENDERBUFFER, color);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, wanted.x, wanted.y);
        glBindRenderbuffer(GL_RENDERBUFFER, depth);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, wanted.x, wanted.y);
        glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, color);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER,
                                  depth);
        if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
            Release();
            return Status::Error(
                fmt::format("The {}x{} frame cannot be rendered to", wanted.x, wanted.y));
        }
        size = wanted;
        return {};
    }
};

// A mesh renderer seen this frame, with its lights once a camera needed them.
struct Visible {
    // Borrowed, like `mesh`: the list is rebuilt at each Render, and the pointers are for use
    // within that one.
    const MeshRenderer* renderer;
    const Mesh* mesh;
    glm::mat4 objectToWorld;
    glm::vec3 center;
    glm::vec3 boundsMin, boundsMax;  // in the world
    int layer;
    bool lightsChosen = false;  // by the first camera that draws it
    LightUniforms lights;
};

// One pass of one sub-mesh for the camera being drawn. A null `shader` makes Draw use the error
// program. `object` points into `visible`, which must not grow while items exist.
struct DrawItem {
    const Visible* object;
    int subMesh;
    const Material* material;
    const Shader* shader;
    int pass;
    int queue;
    float distance;
    int order;  // keeps the order of creation among equals
};

// A light with its world position and direction taken once per frame, so that choosing lights for
// many objects does not go through the transform again.
struct SeenLight {
    const Light* light;
    glm::vec3 position;
    glm::vec3 forward;
    int layer;
};

// Queue 2500 still counts as opaque and 2501 as transparent; the sort and the split around the
// world-space canvases both depend on this one boundary.
bool IsOpaqueQueue(int queue) {
    return queue <= 2500;
}

// Weighs the channels by how bright they look, so that lights of different colours can be ranked:
// at equal intensity pure green gives 0.7152 and pure blue 0.0722, while white gives 1.
float Luminance(const Color& c) {
    return 0.2126f * c.r + 0.7152f * c.g + 0.0722f * c.b;
}

}  // namespace

struct Renderer::Impl {
    // A handle rather than a pointer, so the hook and the destructor can find out that the world
    // has gone.
    WorldHandle world;
    World::HookId hook = 0;
    // Declared before the device and the canvas pass, hence destroyed after them: both need the
    // context it owns to delete their GL objects.
    std::unique_ptr<RenderSurface> surface;
    std::unique_ptr<GlDevice> device;
    std::unique_ptr<gl::CanvasPass> canvasPass;
    Frame frame;
    bool rendered = false;

    // Reused every frame, so a steady frame allocates nothing.
    std::vector<Camera*> cameras;
    std::vector<SeenLight> lights;
    std::vector<Visible> visible;
    std::vector<DrawItem> items;

    void Collect(GameObject& object);
    Status Render(World& world);
    void RenderCamera(World& world, Camera& camera);
    void ChooseLights(Visible& v);
    void AddItems(const Visible& v, const Camera& camera, const glm::mat4& view);
    void Draw(const DrawItem& item);
    void DrawSkybox(const Material& skybox);
    void SceneUniforms();
};

// Appends to `cameras`, `lights` and `visible`, which Render empties beforehand. An inactive
// object ends the walk for its whole subtree, while a disabled component is skipped on its own.
// Parents come before their children, and this order settles ties between cameras and between draw
// items.
void Renderer::Impl::Collect(GameObject& object) {
    if (!object.ActiveInHierarchy()) return;
    for (const auto& c : object.Components()) {
        Component* component = c.get();
        if (!component->IsActiveAndEnabled()) continue;
        if (auto* camera = dynamic_cast<Camera*>(component)) {
            cameras.push_back(camera);
        } else if (auto* light = dynamic_cast<Light*>(component)) {
            const Transform& t = object.GetTransform();
            lights.push_back(
                {light, t.Position(), t.Rotation() * glm::vec3(0, 0, 1), object.Layer()});
        } else if (auto* renderer = dynamic_cast<MeshRenderer*>(component)) {
            auto* filter = object.GetComponent<MeshFilter>();
            // A renderer with nothing to draw is left out here, so later steps can use `mesh`
            // without a null check.
            if (!filter || !filter->mesh || filter->mesh->indices.empty()) continue;
            // This reference holds only until the next emplace_back, so the entry is filled before
            // the loop goes on or recurses into children.
            Visible& v = visible.emplace_back();
            v.renderer = renderer;
            v.mesh = filter->mesh.get();
            v.objectToWorld = object.GetTransform().LocalToWorldMatrix();
            const Bounds& b = v.mesh->GetBounds();
            v.center = glm::vec3(v.objectToWorld * glm::vec4(b.Center(), 1.f));
            v.boundsMin = v.boundsMax = v.center;
            // Moves all eight corners of the local box, because a rotated box's extremes may lie
            // at any of them. Each bit of `corner` picks max or min on one axis: 5 is binary 101,
            // so max x, min y, max z. Starting from the transformed centre keeps the result a
            // valid box around it.
            for (int corner = 0; corner < 8; ++corner) {
                const glm::vec3 local(corner & 1 ? b.max.x : b.min.x,
                                      corner & 2 ? b.max.y : b.min.y,
                                      corner & 4 ? b.max.z : b.min.z);
                const glm::vec3 world = glm::vec3(v.objectToWorld * glm::vec4(local, 1.f));
                v.boundsMin = glm::min(v.boundsMin, world);
                v.boundsMax = glm::max(v.boundsMax, world);
            }
            v.layer = object.Layer();
        }
    }
    for (const auto& child : object.Children()) Collect(*child);
}

// Depends on the object's layer and world bounds but on no camera, which is why one choice serves
// all the cameras of a frame. Lights that hide the object's layer or do not reach it are dropped.
void Renderer::Impl::ChooseLights(Visible& v) {
    // The brightest lights at the object's nearest point to each, at most kMaxLights.
    float brightness[gl::kMaxLights] = {};
    const SeenLight* chosen[gl::kMaxLights] = {};
    int count = 0;
    for (const auto& l : lights) {
        if (!(l.light->cullingMask >> v.layer & 1u)) continue;
        float b = l.light->intensity * Luminance(l.light->color);
        if (l.light->type != LightType::Directional) {
            // Clamping the light's position to the box gives the box's nearest point, so a light
            // inside has distance 0 and keeps its full brightness. The factor falls to 0 at the
            // range: with range 10 and distance 5, x is 0.5 and a quarter remains. The lower bound
            // on the range avoids dividing by zero.
            const float d =
                glm::length(l.position - glm::clamp(l.position, v.boundsMin, v.boundsMax));
            const float x = std::clamp(1.f - d / std::max(l.light->range, 1e-5f), 0.f, 1.f);
            b *= x * x;
        }
        if (b <= 0.f) continue;
        // Insertion into a descending list of at most four. When it is full, `at` starts one past
        // the end, so the weakest entry is overwritten instead of moved. With 9, 7, 5, 3 and a new
        // 6, the 3 is dropped, 5 moves to the last place and 6 takes the third. Equal brightness
        // does not displace an earlier light.
        int at = count < gl::kMaxLights ? count++ : gl::kMaxLights;
        while (at > 0 && brightness[at - 1] < b) {
            if (at < gl::kMaxLights) {
                brightness[at] = brightness[at - 1];
                chosen[at] = chosen[at - 1];
            }
            --at;
        }
        if (at < gl::kMaxLights) {
            brightness[at] = b;
            chosen[at] = &l;
        }
    }
    LightUniforms& u = v.lights;
    u.count = count;
    for (int i = 0; i < count; ++i) {
        const SeenLight& l = *chosen[i];
        const Light& light = *l.light;
        const glm::vec3 c =
            glm::vec3(light.color.r, light.color.g, light.color.b) * light.intensity;
        u.color[i] = glm::vec4(c, 1.f);
        const bool directional = light.type == LightType::Directional;
        // w tells the shader which kind it has: 0 for a direction towards the light, hence the
        // negated forward, and 1 for a point in the world.
        u.position[i] = directional ? glm::vec4(-l.forward, 0.f) : glm::vec4(l.position, 1.f);
        const float half = glm::radians(std::clamp(light.spotAngle, 1.f, 179.f) * 0.5f);
        const bool spot = light.type == LightType::Spot;
        // Holds the range, the cosine at the cone's edge, the cosine at 80% of the half angle, and
        // the type. A spot angle of 60 gives cos 30° = 0.866 and cos 24° = 0.914. Other lights get
        // -1 as the edge, which no cosine falls below, so the cone test excludes nothing.
        u.atten[i] = glm::vec4(std::max(light.range, 1e-5f), spot ? std::cos(half) : -1.f,
                               spot ? std::cos(half * 0.8f) : 1.f,
                               static_cast<float>(static_cast<int>(light.type)));
        u.spotDirection[i] = glm::vec4(l.forward, 0.f);
    }
}

// Adds an item for each pass to draw of each sub-mesh. A replacement shader changes only the
// shader and its passes; the object's own material still supplies the properties, the keywords and
// the queue that sorts it.
void Renderer::Impl::AddItems(const Visible& v, const Camera& camera, const glm::mat4& view) {
    const Shader* replacement = camera.ReplacementShader().get();
    const std::string& tag = camera.ReplacementTag();
    const float distance = (view * glm::vec4(v.center, 1.f)).z;
    // The list's length before the push numbers the items from 0 for each camera, so no two in a
    // list are equal.
    auto Order = [this] { return static_cast<int>(items.size()); };
    for (int s = 0; s < v.mesh->SubMeshCount(); ++s) {
        const Material* material = v.renderer->MaterialFor(s);
        const Shader* shader = material ? material->GetShader().get() : nullptr;
        const int queue = material ? material->RenderQueue() : RenderQueue::Geometry;
        // Kept as an item with no shader, so that the object shows up in the error colour instead
        // of vanishing. This comes before the replacement test and so holds for replacement
        // cameras too.
        if (!shader || shader->passes.empty()) {
            items.push_back({&v, s, material, nullptr, 0, queue, distance, Order()});
            continue;
        }
        if (!replacement) {
            for (int p = 0; p < static_cast<int>(shader->passes.size()); ++p)
                items.push_back({&v, s, material, shader, p, queue, distance, Order()});
            continue;
        }
        if (tag.empty()) {
            for (int p = 0; p < static_cast<int>(replacement->passes.size()); ++p)
                items.push_back({&v, s, material, replacement, p, queue, distance, Order()});
            continue;
        }
        // Only objects whose shader has the tag, with the replacement's passes of equal value.
        const std::string_view value = shader->Tag(tag);
        if (value.empty()) continue;
        // For example, with replacement passes tagged "Opaque" and "Cutout", an object whose
        // shader says "Cutout" gets an item for pass 1 alone.
        for (int p = 0; p < static_cast<int>(replacement->passes.size()); ++p)
            if (replacement->PassTag(p, tag) == value)
                items.push_back({&v, s, material, replacement, p, queue, distance, Order()});
    }
}

// Falls back to the error program both for an item without a shader and for one whose program does
// not build. Program and state are switched together, as the item's pass index means nothing to
// the error shader. If that fails as well, the item is skipped.
void Renderer::Impl::Draw(const DrawItem& item) {
    static const std::vector<std::string> noKeywords;
    const auto& keywords = item.material ? item.material->Keywords() : noKeywords;
    GlProgram* program = item.shader ? device->Program(*item.shader, item.pass, keywords) : nullptr;
    const ShaderPass* state = program ? &item.shader->passes[item.pass] : nullptr;
    if (!program) {
        program = device->ErrorProgram();
        state = device->ErrorPass();
        if (!program || !state) return;
    }
    device->ApplyState(*state);
    device->Use(*program, item.material, item.object->objectToWorld, &item.object->lights);
    device->DrawMesh(*item.object->mesh, item.subMesh);
}

// Fills the viewport with the material's first pass. A skybox that cannot be drawn is passed over
// silently, leaving the background colour already cleared.
void Renderer::Impl::DrawSkybox(const Material& skybox) {
    const Shader* shader = skybox.GetShader().get();
    if (!shader || shader->passes.empty()) return;
    GlProgram* program = device->Program(*shader, 0, skybox.Keywords());
    if (!program) return;
    device->ApplyState(shader->passes[0]);
    // After ApplyState, which would otherwise set these from the pass. With no depth written,
    // whatever is drawn later covers the sky.
    glDisable(GL_DEPTH_TEST);
    glDepthMask(GL_FALSE);
    device->Use(*program, &skybox, glm::mat4(1.f), nullptr);
    device->DrawFullScreen();
}

// Copies the render settings into the device once per Render, ahead of the cameras, which all
// share them.
void Renderer::Impl::SceneUniforms() {
    const RenderSettingsValue& s = RenderSettings::Get();
    // The intensity scales the colour only; alpha passes through unchanged.
    auto vec = [](const Color& c, float k = 1.f) {
        return glm::vec4(c.r * k, c.g * k, c.b * k, c.a);
    };
    gl::SceneUniforms& u = device->scene;
    u.fogColor = vec(s.fogColor);
    // Mode 0 stands for no fog, so switching fog off overrides the chosen mode while the other
    // values are still sent.
    u.fogParams = glm::vec4(s.fog ? static_cast<float>(static_cast<int>(s.fogMode)) : 0.f,
                            s.fogDensity, s.fogStartDistance, s.fogEndDistance);
    u.ambientSky = vec(s.ambientSkyColor, s.ambientIntensity);
    u.ambientEquator = vec(s.ambientEquatorColor, s.ambientIntensity);
    u.ambientGround = vec(s.ambientGroundColor, s.ambientIntensity);
    u.ambientMode = s.ambientMode == AmbientMode::Trilight ? 1.f : 0.f;
}

// Draws in a fixed order: clear, skybox, opaque items, world-space canvases, transparent items,
// resolve. Expects the lists from Collect and the device's scene values to be in place.
void Renderer::Impl::RenderCamera(World& world, Camera& camera) {
    gl::Target target{frame.framebuffer, frame.size};
    if (camera.targetTexture) {
        // A target that cannot be made costs only this camera; the others are still drawn.
        auto t = device->RenderTarget(*camera.targetTexture);
        if (!t) {
            Log::Error(&camera, "Camera not drawn: {0}", t.error());
            return;
        }
        target = *t;
    }
    const glm::vec4 r = camera.PixelRect();
    const glm::ivec4 viewport(
        static_cast<int>(std::lround(r.x)), static_cast<int>(std::lround(r.y)),
        static_cast<int>(std::lround(r.z)), static_cast<int>(std::lround(r.w)));
    // Also keeps the divisions for screenParams below from having a zero divisor.
    if (viewport.z <= 0 || viewport.w <= 0) return;
    glBindFramebuffer(GL_FRAMEBUFFER, target.framebuffer);
    glViewport(viewport.x, viewport.y, viewport.z, viewport.w);
    // Clears keep to a viewport smaller than the target; over the whole target they need no
    // scissor (and the driver clears faster without one).
    const bool partial = viewport != glm::ivec4(0, 0, target.size.x, target.size.y);
    glScissor(viewport.x, viewport.y, viewport.z, viewport.w);
    if (partial)
        glEnable(GL_SCISSOR_TEST);
    else
        glDisable(GL_SCISSOR_TEST);

    const glm::mat4 view = camera.WorldToCameraMatrix();
    const glm::mat4 projection = camera.ProjectionMatrix();
    device->camera.view = view;
    device->camera.projection = projection;
    device->camera.viewProjection = projection * view;
    device->camera.position = camera.GetTransform().Position();
    device->camera.screenParams =
        glm::vec4(viewport.z, viewport.w, 1.f / viewport.z, 1.f / viewport.w);

    // glClear obeys the write masks, and the previous draw may have left them off, as DrawSkybox
    // does with the depth mask.
    glDepthMask(GL_TRUE);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    const Color& bg = camera.backgroundColor;
    glClearColor(bg.r, bg.g, bg.b, bg.a);
    const Material* skybox = RenderSettings::Get().skybox.get();
    switch (camera.clearFlags) {
        case CameraClearFlags::Skybox:
            glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
            if (skybox) DrawSkybox(*skybox);
            break;
        case CameraClearFlags::SolidColor:
            glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
            break;
        case CameraClearFlags::Depth:
            glClear(GL_DEPTH_BUFFER_BIT);
            break;
        case CameraClearFlags::Nothing:
            break;
    }

    // Emptied per camera, because culling mask, replacement shader and distance differ between
    // them.
    items.clear();
    for (auto& v : visible) {
        if (!(camera.cullingMask >> v.layer & 1u)) continue;
        if (!v.lightsChosen) {
            ChooseLights(v);
            v.lightsChosen = true;
        }
        AddItems(v, camera, view);
    }
    // Opaque and cut-out objects by queue, nearest first; then the rest by queue, farthest first.
    // (std::sort with a last tie-break: a stable sort would allocate a buffer each frame.)
    std::sort(items.begin(), items.end(), [](const DrawItem& a, const DrawItem& b) {
        const bool ao = IsOpaqueQueue(a.queue), bo = IsOpaqueQueue(b.queue);
        if (ao != bo) return ao;
        if (a.queue != b.queue) return a.queue < b.queue;
        if (a.distance != b.distance) return ao ? a.distance < b.distance : a.distance > b.distance;
        return a.order < b.order;
    });
    auto firstTransparent = std::find_if(items.begin(), items.end(),
                                         [](const DrawItem& i) { return !IsOpaqueQueue(i.queue); });
    for (auto it = items.begin(); it != firstTransparent; ++it) Draw(*it);
    if (canvasPass) {
        canvasPass->DrawWorldSpace(*device, world,
                                   {camera, projection * view, camera.cullingMask, viewport});
        // The canvas pass may have bound another framebuffer or changed viewport and scissor, and
        // the transparent items after it still belong to this camera's area.
        glBindFramebuffer(GL_FRAMEBUFFER, target.framebuffer);
        glViewport(viewport.x, viewport.y, viewport.z, viewport.w);
        glScissor(viewport.x, viewport.y, viewport.z, viewport.w);
        if (partial)
            glEnable(GL_SCISSOR_TEST);
        else
            glDisable(GL_SCISSOR_TEST);
    }
    for (auto it = firstTransparent; it != items.end(); ++it) Draw(*it);
    // Left on, it would also crop later clears and the copy to the window.
    glDisable(GL_SCISSOR_TEST);
    if (camera.targetTexture) device->Resolve(*camera.targetTexture);
}

// Draws a whole frame. The context comes first, since even the garbage collection deletes GL
// objects. If the frame cannot be made, nothing is drawn and `rendered` keeps its value.
Status Renderer::Impl::Render(World& w) {
    surface->MakeCurrent();
    device->CollectGarbage();
    if (Status s = frame.Ensure({Screen::Width(), Screen::Height()}); !s) return s;
    glBindFramebuffer(GL_FRAMEBUFFER, frame.framebuffer);
    glViewport(0, 0, frame.size.x, frame.size.y);
    // State left by earlier drawing would limit the clear below, which obeys the scissor and the
    // write masks.
    glDisable(GL_SCISSOR_TEST);
    glDepthMask(GL_TRUE);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);

    cameras.clear();
    lights.clear();
    visible.clear();
    for (const auto& root : w.RootObjects()) Collect(*root);
    // By depth, keeping the order of creation among equals (an insertion sort: a few cameras).
    for (std::size_t i = 1; i < cameras.size(); ++i)
        for (std::size_t j = i; j > 0 && cameras[j]->depth < cameras[j - 1]->depth; --j)
            std::swap(cameras[j], cameras[j - 1]);
    // Black where no camera draws, unless the first one clears the whole frame anyway.
    const Camera* first = cameras.empty() ? nullptr : cameras.front();
    // A camera with a target texture, a partial rect, or flags that keep the colour leaves old
    // pixels of the frame standing, so the separate clear is needed then.
    const bool firstClearsAll = first && !first->targetTexture &&
                                first->rect == glm::vec4(0.f, 0.f, 1.f, 1.f) &&
                                (first->clearFlags == CameraClearFlags::SolidColor ||
                                 first->clearFlags == CameraClearFlags::Skybox);
    if (!firstClearsAll) {
        glClearColor(0.f, 0.f, 0.f, 1.f);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    }
    SceneUniforms();
    for (Camera* camera : cameras) RenderCamera(w, *camera);

    if (canvasPass) {
        glBindFramebuffer(GL_FRAMEBUFFER, frame.framebuffer);
        glViewport(0, 0, frame.size.x, frame.size.y);
        // Over the cameras' depth, cleared only if an overlay canvas draws.
        device->ClearDepthBeforeItIsUsed();
        canvasPass->DrawOverlay(*device, w, frame.size);
        // Without this, a clear that no overlay used up would stay pending and wipe the depth in
        // the middle of a later draw.
        device->DropPendingDepthClear();
    }
    glBindVertexArray(0);
    rendered = true;

    if (surface->DrawsEveryFrame()) {
        const glm::ivec2 out = surface->Size();
        // Framebuffer 0 is the window's. Its size may differ from the frame's, in which case the
        // linear filter scales the picture.
        glBindFramebuffer(GL_READ_FRAMEBUFFER, frame.framebuffer);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
        glBlitFramebuffer(0, 0, frame.size.x, frame.size.y, 0, 0, out.x, out.y, GL_COLOR_BUFFER_BIT,
                          GL_LINEAR);
        surface->Present();
    }
    return {};
}

// Takes over the surface, which is destroyed along with its context if this fails. The context has
// to be current before the version query, and the device is built only after that check.
Result<std::unique_ptr<Renderer>> Renderer::Create(World& world,
                                                   std::unique_ptr<RenderSurface> surface) {
    if (!surface) return Status::Error("No surface to render to");
    surface->MakeCurrent();
    // Starts at 0 because a context older than 3.0 does not know this query and leaves the
    // variable untouched, which then fails the test.
    GLint major = 0;
    glGetIntegerv(GL_MAJOR_VERSION, &major);
    if (major < 3) return Status::Error("No OpenGL ES 3.0 driver: the context is older");
    RegisterBuiltinShaders();
    auto impl = std::make_unique<Impl>();
    impl->world = world.Handle();
    impl->surface = std::move(surface);
    impl->device = std::make_unique<GlDevice>();
    impl->canvasPass = gl::MakeUiCanvasPass();
    glFrontFace(GL_CCW);
    std::unique_ptr<Renderer> renderer(new Renderer(std::move(impl)));
    // The hook captures the Impl, whose address stays put when the caller moves the returned
    // pointer. The destructor removes the hook before the Impl goes.
    Impl* state = renderer->impl_.get();
    state->hook = world.AddFrameHook(FrameStep::Render, [state] {
        if (!state->surface->DrawsEveryFrame()) return;
        if (World* w = World::Resolve(state->world)) {
            if (Status s = state->Render(*w); !s) Log::Error("{0}", s.error());
        }
    });
    Graphics::SetBackend(renderer.get());
    return renderer;
}

Renderer::Renderer(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}

// The order matters: the backend and the hook go first so that nothing calls into a half-destroyed
// renderer, then the GL objects while the context is current, and the surface last, with the Impl.
// A world that has already gone needs no unhooking.
Renderer::~Renderer() {
    if (Graphics::Backend() == this) Graphics::SetBackend(nullptr);
    if (World* w = World::Resolve(impl_->world)) w->RemoveFrameHook(impl_->hook);
    impl_->surface->MakeCurrent();
    impl_->canvasPass.reset();
    impl_->frame.Release();
    impl_->device.reset();
}

// The assignment destroys the previous pass, which may own GL objects, so the context is made
// current first. A null pass turns canvas drawing off.
void Renderer::SetCanvasPass(std::unique_ptr<gl::CanvasPass> pass) {
    impl_->surface->MakeCurrent();
    impl_->canvasPass = std::move(pass);
}

RenderSurface& Renderer::Surface() {
    return *impl_->surface;
}

Result<std::unique_ptr<Renderer>> Renderer::CreateHeadless(World& world) {
    auto surface = CreateHeadlessSurface();
    if (!surface) return surface.status();
    return Create(world, std::move(surface).value());
}

// Draws at once, whatever the surface's DrawsEveryFrame says; this is how a headless renderer gets
// a frame.
Status Renderer::RenderNow(World& world) {
    return impl_->Render(world);
}

// Reads the off-screen frame, not the window, so it works the same for both kinds of surface.
Result<Picture> Renderer::ReadFrame() {
    if (!impl_->rendered) return Status::Error("No frame rendered yet");
    impl_->surface->MakeCurrent();
    const Frame& f = impl_->frame;
    Picture picture;
    picture.width = f.size.x;
    picture.height = f.size.y;
    picture.rgba.resize(static_cast<std::size_t>(f.size.x) * f.size.y * 4);
    glBindFramebuffer(GL_FRAMEBUFFER, f.framebuffer);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, f.size.x, f.size.y, GL_RGBA, GL_UNSIGNED_BYTE, picture.rgba.data());
    // Rows from the top; the screen shows no alpha, so the picture is opaque.
    const std::size_t row = static_cast<std::size_t>(f.size.x) * 4;
    // glReadPixels delivers the bottom row first, so rows are swapped in pairs from the outside
    // in. With a height of 5, rows 0 and 1 trade with 4 and 3, and the middle one stays.
    for (int y = 0; y < f.size.y / 2; ++y)
        std::swap_ranges(
            picture.rgba.begin() + static_cast<std::ptrdiff_t>(row * y),
            picture.rgba.begin() + static_cast<std::ptrdiff_t>(row * (y + 1)),
            picture.rgba.begin() + static_cast<std::ptrdiff_t>(row * (f.size.y - 1 - y)));
    for (std::size_t i = 3; i < picture.rgba.size(); i += 4) picture.rgba[i] = 255;
    return picture;
}

Result<std::vector<std::uint8_t>> Renderer::ReadPixels(const RenderTexture& texture) {
    impl_->surface->MakeCurrent();
    return impl_->device->ReadTexture(texture);
}

Result<std::vector<float>> Renderer::ReadPixelsFloat(const RenderTexture& texture) {
    impl_->surface->MakeCurrent();
    return impl_->device->ReadTextureFloat(texture);
}

// Draws `source` over the whole of `destination`, or of the screen's frame when that is null, with
// one pass of the material or with a plain copy shader when there is none. Unlike Draw, it reports
// a shader that does not compile instead of using the error program.
Status Renderer::Blit(const Texture& source, RenderTexture* destination, Material* material,
                      int pass) {
    Impl& s = *impl_;
    s.surface->MakeCurrent();
    gl::Target target{s.frame.framebuffer, s.frame.size};
    if (destination) {
        auto t = s.device->RenderTarget(*destination);
        if (!t) return t.status();
        target = *t;
    } else if (Status f = s.frame.Ensure({Screen::Width(), Screen::Height()}); !f) {
        return f;
    } else {
        target = {s.frame.framebuffer, s.frame.size};
        // The frame may have just been created without any Render, and this lets ReadFrame return
        // what was blitted.
        s.rendered = true;
    }
    // Holds the found shader for the length of the call, since `shader` is only a raw pointer to
    // it.
    std::shared_ptr<Shader> copy;
    const Shader* shader = material ? material->GetShader().get() : nullptr;
    if (!material) {
        copy = Shader::Find("Hidden/BlitCopy");
        shader = copy.get();
    }
    if (!shader) return Status::Error("Blit: the material has no shader");
    if (pass < 0 || pass >= static_cast<int>(shader->passes.size()))
        return Status::Error(fmt::format("Blit: shader '{}' has no pass {}", shader->Name(), pass));
    static const std::vector<std::string> noKeywords;
    GlProgram* program =
        s.device->Program(*shader, pass, material ? material->Keywords() : noKeywords);
    if (!program)
        return Status::Error(fmt::format("Blit: shader '{}' does not compile", shader->Name()));

    glBindFramebuffer(GL_FRAMEBUFFER, target.framebuffer);
    glViewport(0, 0, target.size.x, target.size.y);
    glDisable(GL_SCISSOR_TEST);
    // Identity matrices instead of those of the last camera drawn; RenderCamera sets its own
    // again.
    s.device->camera = {};
    s.device->ApplyState(shader->passes[static_cast<std::size_t>(pass)]);
    // Overrides the pass's state, so that neither old depth values nor the triangle's winding can
    // hide the blit.
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    s.device->Use(*program, material, glm::mat4(1.f), nullptr);
    // Has to follow Use, which sets every uniform of the program and would put the material's own
    // _MainTex back.
    s.device->SetTexture(*program, "_MainTex", source);
    s.device->DrawFullScreen();
    glBindVertexArray(0);
    if (destination) s.device->Resolve(*destination);
    return {};
}

}  // namespace engine
