/*
 * Forwards drawing and read-back requests to the one registered back-end, or returns an error when
 * there is none. RenderTexture's read methods are defined here because they take the same path.
 */
#include "engine/render/Graphics.h"

#include "engine/render/RenderTexture.h"

namespace engine {
namespace {
// Returns a reference to the pointer so that SetBackend can assign through it. The pointer does
// not own the back-end, which must be unregistered before it is destroyed.
RenderBackend*& Current() {
    static RenderBackend* backend = nullptr;
    return backend;
}
Status NoRenderer() {
    return Status::Error("No renderer");
}
}  // namespace

RenderBackend* Graphics::Backend() {
    return Current();
}
void Graphics::SetBackend(RenderBackend* backend) {
    Current() = backend;
}

Status Graphics::Blit(const Texture& source, RenderTexture* destination, Material* material,
                      int pass) {
    if (!Current()) return NoRenderer();
    return Current()->Blit(source, destination, material, pass);
}

Result<Picture> Graphics::ReadFrame() {
    if (!Current()) return NoRenderer();
    return Current()->ReadFrame();
}

Result<std::vector<std::uint8_t>> RenderTexture::ReadPixels() const {
    if (!Graphics::Backend()) return NoRenderer();
    return Graphics::Backend()->ReadPixels(*this);
}

Result<std::vector<float>> RenderTexture::ReadPixelsFloat() const {
    if (!Graphics::Backend()) return NoRenderer();
    return Graphics::Backend()->ReadPixelsFloat(*this);
}

}  // namespace engine
