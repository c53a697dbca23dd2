/*
 * Builds shader programs, draws a mesh into an off-screen target with bare GL calls, and times two
 * kinds of frame against each other. A RawMeshDraw owns its RawTarget, program, vertex array and
 * buffers; a frame binds and clears the target, sets the uniforms and issues one indexed draw. The
 * objects hold plain GL names, so construction, drawing and destruction all need their context
 * current.
 */
#include "bench/support/RawGl.h"

#include <GLES3/gl3.h>

#include <algorithm>
#include <chrono>
#include <vector>

#include "engine/render/Mesh.h"

namespace vireo::bench {

unsigned CompileProgram(const char* vertexSource, const char* fragmentSource) {
    GLuint program = glCreateProgram();
    for (auto [stage, source] :
         {std::pair{GL_VERTEX_SHADER, vertexSource}, {GL_FRAGMENT_SHADER, fragmentSource}}) {
        GLuint s = glCreateShader(stage);
        glShaderSource(s, 1, &source, nullptr);
        glCompileShader(s);
        glAttachShader(program, s);
        // The program still holds the attached shader, so this only marks it for deletion, and GL
        // frees it along with the program. A source that does not compile shows up as a failed
        // link below, which returns 0.
        glDeleteShader(s);
    }
    glLinkProgram(program);
    GLint linked = GL_FALSE;
    glGetProgramiv(program, GL_LINK_STATUS, &linked);
    if (linked != GL_TRUE) {
        glDeleteProgram(program);
        return 0;
    }
    return program;
}

RawTarget::RawTarget(int width, int height) : width_(width), height_(height) {
    glGenFramebuffers(1, &framebuffer_);
    glGenRenderbuffers(2, renderbuffers_);
    glBindRenderbuffer(GL_RENDERBUFFER, renderbuffers_[0]);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, width, height);
    glBindRenderbuffer(GL_RENDERBUFFER, renderbuffers_[1]);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, width, height);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER,
                              renderbuffers_[0]);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER,
                              renderbuffers_[1]);
}

RawTarget::~RawTarget() {
    glDeleteFramebuffers(1, &framebuffer_);
    glDeleteRenderbuffers(2, renderbuffers_);
}

void RawTarget::BindAndClear() const {
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
    glViewport(0, 0, width_, height_);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}

RawMeshDraw::RawMeshDraw(const engine::Mesh& mesh, int width, int height) : target_(width, height) {
    program_ = CompileProgram(
        "#version 300 es\nlayout(location = 0) in vec3 p; layout(location = 1) in vec3 n;\n"
        "uniform mat4 m; uniform float k;\n"
        "void main() { gl_Position = m * vec4(p + k * n, 1.0); }\n",
        "#version 300 es\nprecision mediump float; out vec4 c;\n"
        "void main() { c = vec4(1.0, 0.0, 0.0, 1.0); }\n");
    matrix_ = glGetUniformLocation(program_, "m");
    bend_ = glGetUniformLocation(program_, "k");
    glGenVertexArrays(1, &vao_);
    glGenBuffers(3, buffers_);
    glBindVertexArray(vao_);
    auto stream = [](GLuint buffer, GLuint location, const std::vector<glm::vec3>& values) {
        glBindBuffer(GL_ARRAY_BUFFER, buffer);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(values.size() * sizeof values[0]),
                     values.data(), GL_STATIC_DRAW);
        glEnableVertexAttribArray(location);
        glVertexAttribPointer(location, 3, GL_FLOAT, GL_FALSE, 0, nullptr);
    };
    stream(buffers_[0], 0, mesh.positions);
    // Without normals, attribute 1 stays disabled and the shader reads one constant value for it,
    // which k = 0 cancels.
    if (!mesh.normals.empty()) stream(buffers_[1], 1, mesh.normals);
    // The vertex array object records this binding, so it has to be made while vao_ is bound. The
    // indices are 4 bytes each, to match GL_UNSIGNED_INT in the draw.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, buffers_[2]);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(mesh.indices.size() * 4),
                 mesh.indices.data(), GL_STATIC_DRAW);
    glBindVertexArray(0);
    count_ = static_cast<int>(mesh.indices.size());
}

RawMeshDraw::~RawMeshDraw() {
    glDeleteProgram(program_);
    glDeleteVertexArrays(1, &vao_);
    glDeleteBuffers(3, buffers_);
}

void RawMeshDraw::Frame(const float* viewProjection) const {
    target_.BindAndClear();
    glEnable(GL_DEPTH_TEST);
    glUseProgram(program_);
    glUniformMatrix4fv(matrix_, 1, GL_FALSE, viewProjection);
    // At 0 the normals move no vertex, but as k is a uniform the shader source still uses them.
    glUniform1f(bend_, 0.f);
    glBindVertexArray(vao_);
    glDrawElements(GL_TRIANGLES, count_, GL_UNSIGNED_INT, nullptr);
    // Waits for the GPU, so a timer around the call covers the drawing and not just the queueing
    // of commands.
    glFinish();
}

std::pair<double, double> MediansInTurns(int pairs, const std::function<void()>& first,
                                         const std::function<void()>& second) {
    std::vector<double> a, b;
    auto ms = [](const std::function<void()>& frame) {
        const auto start = std::chrono::steady_clock::now();
        frame();
        return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
            .count();
    };
    for (int i = 0; i < pairs; ++i) {
        // `second` runs ahead of `first` in each pair; the result is still ordered {first,
        // second}.
        b.push_back(ms(second));
        a.push_back(ms(first));
    }
    // Takes the element at size / 2, the upper of the two middle ones for an even count: of 80
    // times, the 41st smallest. No samples give 0.
    auto median = [](std::vector<double>& v) {
        if (v.empty()) return 0.0;
        std::nth_element(v.begin(), v.begin() + static_cast<std::ptrdiff_t>(v.size() / 2), v.end());
        return v[v.size() / 2];
    };
    return {median(a), median(b)};
}

}  // namespace vireo::bench
