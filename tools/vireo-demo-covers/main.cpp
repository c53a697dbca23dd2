// vireo-demo-covers: draws one cover picture per name, for the demo catalogue's build.
//
//   vireo-demo-covers OUTDIR NAME...      writes OUTDIR/NAME/cover.png (256 x 256) for each
//
// The n-th name gets picture number n, so every name of one call gets a picture of its own.
#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>

#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STB_IMAGE_WRITE_STATIC
#include <stb/stb_image_write.h>

#include "tools/vireo-demo-covers/CoverPicture.h"

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: vireo-demo-covers OUTDIR NAME...\n");
        return 2;
    }
    constexpr int kSize = 256;
    const std::filesystem::path out = argv[1];
    for (int i = 2; i < argc; ++i) {
        const std::string name = argv[i];
        if (name.empty() || name.find('/') != std::string::npos || name[0] == '.') {
            std::fprintf(stderr, "vireo-demo-covers: \"%s\" is not a plain name\n", argv[i]);
            return 1;
        }
        std::error_code ec;
        std::filesystem::create_directories(out / name, ec);
        const std::filesystem::path file = out / name / "cover.png";
        const auto pixels = vireo::democovers::DrawCover(i - 2, kSize);
        if (ec || !stbi_write_png(file.c_str(), kSize, kSize, 3, pixels.data(), kSize * 3)) {
            std::fprintf(stderr, "vireo-demo-covers: cannot write %s\n", file.c_str());
            return 1;
        }
    }
    return 0;
}
