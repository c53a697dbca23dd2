#include "engine/window/WindowSurface.h"

#include <SDL.h>

#include <cstdlib>

#include "engine/input/Screen.h"
#include "engine/window/WindowEvents.h"

namespace engine {
namespace {

std::string SdlError() {
    const char* e = SDL_GetError();
    return e && *e ? e : "unknown error";
}

// Closes the video subsystem, and SDL with it when nothing else of SDL is open (which also
// closes its connection to the session bus).
void QuitVideo() {
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    if (SDL_WasInit(SDL_INIT_EVERYTHING) == 0) SDL_Quit();
}

std::string Environment(const char* name) {
    const char* value = std::getenv(name);
    return value ? value : "";
}

// The desktop video drivers the environment names (SDL would otherwise fall back to an
// off-screen driver, which is no window). Empty when there is no display.
std::string DesktopDrivers() {
    std::string drivers;
    if (!Environment("DISPLAY").empty()) drivers = "x11";
    if (!Environment("WAYLAND_DISPLAY").empty())
        drivers += drivers.empty() ? "wayland" : ",wayland";
    return drivers;
}

std::string NoDisplay() {
    std::string named;
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY"}) {
        if (const std::string value = Environment(name); !value.empty())
            named += (named.empty() ? " " : ", ") + std::string(name) + "=" + value;
    }
    return named.empty() ? "no display (neither DISPLAY nor WAYLAND_DISPLAY is set)"
                         : "cannot reach the display" + named;
}

class SdlWindow final : public WindowSurface {
public:
    SdlWindow(SDL_Window* window, SDL_GLContext context) : window_(window), context_(context) {
        const glm::ivec2 size = Size();
        Screen::SetSize(size.x, size.y);
        Input::AddSource(this);
    }
    ~SdlWindow() override {
        Input::RemoveSource(this);
        SDL_GL_MakeCurrent(window_, nullptr);
        SDL_GL_DeleteContext(context_);
        SDL_DestroyWindow(window_);
        QuitVideo();
    }
    SdlWindow(const SdlWindow&) = delete;
    SdlWindow& operator=(const SdlWindow&) = delete;

    glm::ivec2 Size() const override {
        int w = 0, h = 0;
        SDL_GL_GetDrawableSize(window_, &w, &h);
        return {w, h};
    }
    void MakeCurrent() override {
        if (SDL_GL_GetCurrentContext() != context_) SDL_GL_MakeCurrent(window_, context_);
    }
    void Present() override { SDL_GL_SwapWindow(window_); }
    bool DrawsEveryFrame() const override { return true; }
    void SetCloseHandler(std::function<void()> onClose) override { onClose_ = std::move(onClose); }

    void Collect(InputFeed& feed) override {
        SDL_PumpEvents();
        WindowGeometry geometry;
        SDL_GetWindowSize(window_, &geometry.window.x, &geometry.window.y);
        geometry.drawable = Size();
        SDL_Event event;
        while (SDL_PollEvent(&event)) {
            if (events_.Translate(event, geometry, feed) == WindowAction::Close && onClose_)
                onClose_();
        }
        events_.EndFrame(SDL_GetTicks(), feed);
    }

private:
    SDL_Window* window_;
    SDL_GLContext context_;
    WindowEvents events_;
    std::function<void()> onClose_;
};

}  // namespace

// Under LeakSanitizer: what the session bus library and SDL's OpenGL loader keep to the end of
// the process is theirs, not a leak of this program, and is left out without a word.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libdbus-1.so\nleak:libSDL2-2.0.so\n";
}
extern "C" const char* __lsan_default_options() {
    return "print_suppressions=0";
}

Result<std::unique_ptr<WindowSurface>> CreateWindowSurface(const std::string& title,
                                                           glm::ivec2 size) {
    // The context comes from EGL even on X11, so that the renderer's OpenGL ES calls (through
    // libglvnd) reach it; the host keeps its own SIGINT and SIGTERM handling.
    SDL_SetHint(SDL_HINT_VIDEO_X11_FORCE_EGL, "1");
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
    // SDL_VIDEODRIVER, when set, chooses; otherwise the display the environment names.
    if (Environment("SDL_VIDEODRIVER").empty()) {
        const std::string drivers = DesktopDrivers();
        if (drivers.empty()) return Status::Error("cannot open a window: " + NoDisplay());
        SDL_SetHint(SDL_HINT_VIDEODRIVER, drivers.c_str());
    }
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        QuitVideo();
        return Status::Error("cannot open a window: " + NoDisplay());
    }
    // The OpenGL library is loaded once and stays for the process: unloading Mesa's X11
    // driver would leave what it allocated unreachable, which leak checkers report.
    static const bool glLoaded = SDL_GL_LoadLibrary(nullptr) == 0;
    if (!glLoaded) {
        const std::string why = SdlError();
        QuitVideo();
        return Status::Error("No OpenGL ES 3.0 driver: " + why);
    }
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 8);
    // Without SDL_WINDOW_ALLOW_HIGHDPI the drawable has the window's size in pixels; where a
    // platform still differs, input positions are scaled to the drawable.
    SDL_Window* window =
        SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, size.x,
                         size.y, SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE);
    if (!window) {
        const std::string why = SdlError();
        QuitVideo();
        return Status::Error("No OpenGL ES 3.0 driver: " + why);
    }
    SDL_GLContext context = SDL_GL_CreateContext(window);
    if (!context) {
        const std::string why = SdlError();
        SDL_DestroyWindow(window);
        QuitVideo();
        return Status::Error("No OpenGL ES 3.0 driver: " + why);
    }
    // Frames are paced by the host (or run back to back with --fast), not by the display.
    SDL_GL_SetSwapInterval(0);
    return std::unique_ptr<WindowSurface>(std::make_unique<SdlWindow>(window, context));
}

}  // namespace engine
