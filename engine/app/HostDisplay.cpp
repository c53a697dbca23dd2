/*
 * Chooses between two ways of showing a world and opens the chosen one. The windowed way builds
 * its window, close handler and renderer up front, and opening fails if the window or the renderer
 * does. The headless way puts itself in as the Graphics backend; each pixel request then passes
 * through CreateRenderer, which builds the renderer at most once and remembers a failed attempt,
 * before going on to that renderer.
 */
#include "engine/app/HostDisplay.h"

#include <cstdlib>

#include "engine/core/World.h"
#include "engine/gl/Renderer.h"
#include "engine/input/Input.h"
#include "engine/input/Screen.h"
#include "engine/render/Graphics.h"
#include "engine/window/WindowSurface.h"

namespace engine {
namespace {

// A variable that is set but empty counts as not set.
bool IsSet(const char* name) {
    const char* value = std::getenv(name);
    return value && *value;
}

// A window: drawn every frame by its renderer; its events are the world's input, and closing
// it asks the world to quit.
class WindowDisplay final : public HostDisplay {
public:
    static Result<std::unique_ptr<HostDisplay>> Open(World& world, const std::string& title) {
        auto window = CreateWindowSurface(title, {Screen::Width(), Screen::Height()});
        if (!window) return window.status();
        (*window)->SetCloseHandler([handle = world.Handle()] {
            // The handler holds a handle rather than a reference, so a close that arrives after
            // the world is gone resolves to null and does nothing.
            if (World* w = World::Resolve(handle)) w->RequestQuit();
        });
        // The window moves into the renderer here, so the close handler has to be installed before
        // this line.
        auto renderer = Renderer::Create(world, std::move(window).value());
        if (!renderer) return renderer.status();
        auto display = std::make_unique<WindowDisplay>(world);
        display->renderer_ = std::move(renderer).value();
        return std::unique_ptr<HostDisplay>(std::move(display));
    }
    explicit WindowDisplay(World& world) : collector_(world) {}

private:
    InputCollector collector_;
    std::unique_ptr<Renderer> renderer_;
};

// Headless: stands in the Graphics backend from the start and creates the renderer (an EGL
// context, its programs) at the first request for pixels; the renderer then stands there
// itself.
class HeadlessDisplay final : public HostDisplay, public RenderBackend {
public:
    // Registers the raw `this`, so the object must stay at one address while it is the backend;
    // hence the deleted copies and the unique_ptr in HostDisplay::Open.
    explicit HeadlessDisplay(World& world) : world_(world.Handle()) { Graphics::SetBackend(this); }
    ~HeadlessDisplay() override {
        // The renderer may hold the Graphics slot itself, so it goes before the check. The slot is
        // cleared only if it still names this object, which leaves a backend set by someone else
        // in place.
        renderer_.reset();
        if (Graphics::Backend() == this) Graphics::SetBackend(nullptr);
    }
    HeadlessDisplay(const HeadlessDisplay&) = delete;
    HeadlessDisplay& operator=(const HeadlessDisplay&) = delete;

    Status CreateRenderer() {
        if (renderer_) return {};
        if (!error_.empty()) return Status::Error(error_);
        World* world = World::Resolve(world_);
        // Unlike a failed creation, this error is not stored in error_; the handle is resolved
        // again on the next call.
        if (!world) return Status::Error("No renderer: the world is gone");
        auto renderer = Renderer::CreateHeadless(*world);
        if (!renderer) {
            error_ = renderer.error();
            return renderer.status();
        }
        renderer_ = std::move(renderer).value();
        return {};
    }

    Status Blit(const Texture& source, RenderTexture* destination, Material* material,
                int pass) override {
        if (Status s = CreateRenderer(); !s) return s;
        return renderer_->Blit(source, destination, material, pass);
    }
    Result<std::vector<std::uint8_t>> ReadPixels(const RenderTexture& texture) override {
        if (Status s = CreateRenderer(); !s) return s;
        return renderer_->ReadPixels(texture);
    }
    Result<std::vector<float>> ReadPixelsFloat(const RenderTexture& texture) override {
        if (Status s = CreateRenderer(); !s) return s;
        return renderer_->ReadPixelsFloat(texture);
    }
    Status RenderNow(World& world) override {
        if (Status s = CreateRenderer(); !s) return s;
        return renderer_->RenderNow(world);
    }
    Result<Picture> ReadFrame() override {
        if (Status s = CreateRenderer(); !s) return s;
        return renderer_->ReadFrame();
    }

private:
    WorldHandle world_;
    std::unique_ptr<Renderer> renderer_;
    std::string error_;  // why the renderer could not be created (it is not tried again)
};

}  // namespace

DisplayChoice ResolveDisplay(DisplayChoice choice) {
    if (choice != DisplayChoice::Auto) return choice;
    // Either variable is enough: with only WAYLAND_DISPLAY set, Auto becomes Window, and with
    // neither it becomes Headless.
    return IsSet("DISPLAY") || IsSet("WAYLAND_DISPLAY") ? DisplayChoice::Window
                                                        : DisplayChoice::Headless;
}

Result<std::unique_ptr<HostDisplay>> HostDisplay::Open(World& world, DisplayChoice choice,
                                                       const std::string& title, bool rendererNow) {
    if (ResolveDisplay(choice) == DisplayChoice::Window) return WindowDisplay::Open(world, title);
    auto display = std::make_unique<HeadlessDisplay>(world);
    if (rendererNow) {
        // On failure the display is destroyed on return, and its destructor takes it out of the
        // Graphics slot again.
        if (Status created = display->CreateRenderer(); !created) return created;
    }
    return std::unique_ptr<HostDisplay>(std::move(display));
}

}  // namespace engine
