#include "engine/render/Screenshot.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

// The encoder is compiled into this file alone, with internal linkage, so that it can never
// clash with another copy of stb_image_write in the program.
#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STB_IMAGE_WRITE_STATIC
#include <stb/stb_image_write.h>

#include "engine/core/FileWrite.h"
#include "engine/core/World.h"

namespace engine {
namespace {

void Append(void* context, void* data, int size) {
    auto* out = static_cast<std::vector<std::uint8_t>*>(context);
    const auto* bytes = static_cast<const unsigned char*>(data);
    out->insert(out->end(), bytes, bytes + size);
}

}  // namespace

Result<Picture> Screenshot::Capture(World& world) {
    RenderBackend* backend = Graphics::Backend();
    if (!backend) return Status::Error("No renderer");
    // Rendered now, whichever surface: the picture is the world as it stands at the call (a
    // window's last frame was drawn before the end of its frame's work).
    if (Status drawn = backend->RenderNow(world); !drawn) return drawn;
    return backend->ReadFrame();
}

Result<std::vector<std::uint8_t>> Screenshot::EncodePng(const Picture& picture) {
    const std::size_t expected =
        static_cast<std::size_t>(picture.width) * static_cast<std::size_t>(picture.height) * 4;
    if (picture.width <= 0 || picture.height <= 0 || picture.rgba.size() != expected)
        return Status::Error("the picture is empty or short");
    std::vector<std::uint8_t> png;
    if (!stbi_write_png_to_func(Append, &png, picture.width, picture.height, 4, picture.rgba.data(),
                                picture.width * 4))
        return Status::Error("the picture cannot be encoded");
    return png;
}

Status Screenshot::WritePng(const Picture& picture, const std::filesystem::path& path) {
    Result<std::vector<std::uint8_t>> png = EncodePng(picture);
    if (!png) return Status::Error("cannot write " + path.string() + ": " + png.error());
    // A reader of `path` sees the old file or the whole new one, never a part.
    std::filesystem::path temporary = path;
    temporary.replace_filename("." + path.filename().string() + "." + std::to_string(::getpid()) +
                               ".tmp");
    const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) return Status::Error("cannot write " + path.string() + ": " + std::strerror(errno));
    Status written = WriteAll(fd, *png);
    if (::close(fd) != 0 && written) written = Status::Error(std::strerror(errno));
    if (written && std::rename(temporary.c_str(), path.c_str()) != 0)
        written = Status::Error(std::strerror(errno));
    if (!written) {
        ::unlink(temporary.c_str());
        return Status::Error("cannot write " + path.string() + ": " + written.error());
    }
    return {};
}

}  // namespace engine
