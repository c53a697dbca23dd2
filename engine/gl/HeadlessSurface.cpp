/*
 * Brings up an OpenGL ES 3 context without a window and hands it over as a RenderSurface.
 * CreateHeadlessSurface opens a display, binds the ES API, picks a configuration, creates the
 * context and makes it current. Whether OpenDisplay found a surfaceless display decides which
 * configurations qualify and whether a pbuffer must be made. A step that fails after the context
 * exists destroys what was created before it, and the returned Status names the failing call and
 * its EGL error.
 */
#include "engine/gl/HeadlessSurface.h"

#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <fmt/format.h>

#include <cstring>

#include "engine/input/Screen.h"

namespace engine {
namespace {

const char* EglErrorName(EGLint error) {
    switch (error) {
        case EGL_SUCCESS:
            return "EGL_SUCCESS";
        case EGL_NOT_INITIALIZED:
            return "EGL_NOT_INITIALIZED";
        case EGL_BAD_ACCESS:
            return "EGL_BAD_ACCESS";
        case EGL_BAD_ALLOC:
            return "EGL_BAD_ALLOC";
        case EGL_BAD_ATTRIBUTE:
            return "EGL_BAD_ATTRIBUTE";
        case EGL_BAD_CONFIG:
            return "EGL_BAD_CONFIG";
        case EGL_BAD_CONTEXT:
            return "EGL_BAD_CONTEXT";
        case EGL_BAD_CURRENT_SURFACE:
            return "EGL_BAD_CURRENT_SURFACE";
        case EGL_BAD_DISPLAY:
            return "EGL_BAD_DISPLAY";
        case EGL_BAD_MATCH:
            return "EGL_BAD_MATCH";
        case EGL_BAD_NATIVE_PIXMAP:
            return "EGL_BAD_NATIVE_PIXMAP";
        case EGL_BAD_NATIVE_WINDOW:
            return "EGL_BAD_NATIVE_WINDOW";
        case EGL_BAD_PARAMETER:
            return "EGL_BAD_PARAMETER";
        case EGL_BAD_SURFACE:
            return "EGL_BAD_SURFACE";
        case EGL_CONTEXT_LOST:
            return "EGL_CONTEXT_LOST";
        default:
            return "unknown EGL error";
    }
}

// Must run straight after the failing call: eglGetError reports on the latest EGL call and resets
// the error, so cleanup done first would hide the cause. The name can be EGL_SUCCESS when
// eglGetDisplay found no display, since that raises no error.
Status Failure(const char* what) {
    return Status::Error(
        fmt::format("No OpenGL ES 3.0 driver: {} failed ({})", what, EglErrorName(eglGetError())));
}

// Matches whole words in a space-separated list, so a longer extension name that merely begins
// with `name` does not count. A null list, which eglQueryString returns on failure, means the
// extension is absent.
bool HasExtension(const char* list, const char* name) {
    if (!list) return false;
    const std::size_t n = std::strlen(name);
    for (const char* p = list; (p = std::strstr(p, name)); p += n)
        if ((p == list || p[-1] == ' ') && (p[n] == ' ' || p[n] == '\0')) return true;
    return false;
}

class HeadlessSurface final : public RenderSurface {
public:
    HeadlessSurface(EGLDisplay display, EGLContext context, EGLSurface surface)
        : display_(display), context_(context), surface_(surface) {}
    // Unbinds first, because EGL puts off destroying a context that is still current. GL objects
    // have to be deleted by their owners before this, while the context can still be made current.
    ~HeadlessSurface() override {
        if (eglGetCurrentContext() == context_)
            eglMakeCurrent(display_, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
        if (surface_ != EGL_NO_SURFACE) eglDestroySurface(display_, surface_);
        eglDestroyContext(display_, context_);
        // The display stays initialised: other surfaces of the process may share it.
    }

    // The size of the screen to draw, not of the EGL surface, which is 1x1 or absent.
    glm::ivec2 Size() const override { return {Screen::Width(), Screen::Height()}; }
    void MakeCurrent() override {
        if (eglGetCurrentContext() != context_)
            eglMakeCurrent(display_, surface_, surface_, context_);
    }
    void Present() override {}
    // Makes the renderer's frame hook return without drawing, and Render skip its copy to
    // framebuffer 0.
    bool DrawsEveryFrame() const override { return false; }

private:
    EGLDisplay display_;
    EGLContext context_;
    EGLSurface surface_;
};

// Prefers Mesa's surfaceless platform; when the extension, its entry point or its initialisation
// is lacking, falls through to the default display. `surfaceless` becomes true only once that
// platform has initialised, so the caller can rely on it to leave out the pbuffer.
EGLDisplay OpenDisplay(bool& surfaceless) {
    surfaceless = false;
    const char* clientExtensions = eglQueryString(EGL_NO_DISPLAY, EGL_EXTENSIONS);
    if (HasExtension(clientExtensions, "EGL_MESA_platform_surfaceless")) {
        auto getPlatformDisplay = reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(
            eglGetProcAddress("eglGetPlatformDisplayEXT"));
        if (getPlatformDisplay) {
            EGLDisplay d =
                getPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
            if (d != EGL_NO_DISPLAY && eglInitialize(d, nullptr, nullptr)) {
                surfaceless = true;
                return d;
            }
        }
    }
    EGLDisplay d = eglGetDisplay(EGL_DEFAULT_DISPLAY);
    if (d == EGL_NO_DISPLAY || !eglInitialize(d, nullptr, nullptr)) return EGL_NO_DISPLAY;
    return d;
}

}  // namespace

Result<std::unique_ptr<RenderSurface>> CreateHeadlessSurface() {
    bool surfaceless = false;
    EGLDisplay display = OpenDisplay(surfaceless);
    if (display == EGL_NO_DISPLAY) return Failure("eglInitialize");
    // Has to precede eglCreateContext, which creates a context for the API bound to the calling
    // thread.
    if (!eglBindAPI(EGL_OPENGL_ES_API)) return Failure("eglBindAPI");

    // The sizes are minimums. A surface type of 0 asks for no surface support at all, so
    // configurations without pbuffers still match on a surfaceless display.
    const EGLint configAttributes[] = {EGL_RENDERABLE_TYPE,
                                       EGL_OPENGL_ES3_BIT,
                                       EGL_SURFACE_TYPE,
                                       surfaceless ? 0 : EGL_PBUFFER_BIT,
                                       EGL_RED_SIZE,
                                       8,
                                       EGL_GREEN_SIZE,
                                       8,
                                       EGL_BLUE_SIZE,
                                       8,
                                       EGL_ALPHA_SIZE,
                                       8,
                                       EGL_NONE};
    EGLConfig config = nullptr;
    EGLint count = 0;
    if (!eglChooseConfig(display, configAttributes, &config, 1, &count))
        return Failure("eglChooseConfig");
    // Finding no match is a success for eglChooseConfig, so there is no EGL error to report and
    // the message is written out here.
    if (count == 0)
        return Status::Error("No OpenGL ES 3.0 driver: no EGL configuration renders OpenGL ES 3");

    const EGLint contextAttributes[] = {EGL_CONTEXT_MAJOR_VERSION, 3, EGL_CONTEXT_MINOR_VERSION, 0,
                                        EGL_NONE};
    EGLContext context = eglCreateContext(display, config, EGL_NO_CONTEXT, contextAttributes);
    if (context == EGL_NO_CONTEXT) return Failure("eglCreateContext");

    EGLSurface surface = EGL_NO_SURFACE;
    if (!surfaceless) {
        // EGL needs some surface to make the context current here; one pixel is enough, as nothing
        // is drawn into it.
        const EGLint pbufferAttributes[] = {EGL_WIDTH, 1, EGL_HEIGHT, 1, EGL_NONE};
        surface = eglCreatePbufferSurface(display, config, pbufferAttributes);
        if (surface == EGL_NO_SURFACE) {
            Status failed = Failure("eglCreatePbufferSurface");
            eglDestroyContext(display, context);
            return failed;
        }
    }
    // On a surfaceless display both surfaces are EGL_NO_SURFACE, which a driver may refuse; that
    // ends here as an error. On success the context stays current for the caller.
    if (!eglMakeCurrent(display, surface, surface, context)) {
        Status failed = Failure("eglMakeCurrent");
        if (surface != EGL_NO_SURFACE) eglDestroySurface(display, surface);
        eglDestroyContext(display, context);
        return failed;
    }
    return std::unique_ptr<RenderSurface>(new HeadlessSurface(display, context, surface));
}

}  // namespace engine
