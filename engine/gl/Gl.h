#pragma once
// The OpenGL ES 3.0 headers, for engine/gl's own sources only (never included by a header
// that other folders include).
#include <GLES3/gl3.h>

#include <string>

namespace engine::gl {

// The name of a glGetError code ("GL_INVALID_OPERATION").
std::string GlErrorName(GLenum error);

}  // namespace engine::gl
