#pragma once
// A tiny picture and a cover bundle holding it, for tests that serve covers.
//
//   server.SetContent("/lamp_cover.bundle", vireo::test::CoverBundleBytes("lamp_cover"));
#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "engine/content/BundleWriter.h"
#include "tests/support/TempDir.h"

namespace vireo::test {

// A 1x1 RGBA PNG picture.
inline const std::vector<std::uint8_t> kTinyPng = {
    0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a, 0x00, 0x00, 0x00, 0x0d, 0x49, 0x48,
    0x44, 0x52, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x01, 0x08, 0x06, 0x00, 0x00,
    0x00, 0x1f, 0x15, 0xc4, 0x89, 0x00, 0x00, 0x00, 0x0d, 0x49, 0x44, 0x41, 0x54, 0x78,
    0x9c, 0x63, 0x38, 0xc1, 0xc5, 0xf5, 0x1f, 0x00, 0x04, 0x56, 0x01, 0xdc, 0x51, 0xd6,
    0x8d, 0xf8, 0x00, 0x00, 0x00, 0x00, 0x49, 0x45, 0x4e, 0x44, 0xae, 0x42, 0x60, 0x82};

// The bytes of a bundle named `name` holding the picture as texture "cover", after an
// optional text asset "info" (a bundle whose first asset is not a texture).
inline std::string CoverBundleBytes(const std::string& name, bool withInfoFirst = false) {
    TempDir dir;
    engine::BundleWriter writer(name);
    if (withInfoFirst) writer.Add("info", engine::AssetType::Text, "info.txt", {'h', 'i'});
    writer.Add("cover", engine::AssetType::Texture, "cover.png", kTinyPng);
    EXPECT_EQ(writer.Write(dir.Path() / "cover.bundle").error(), "");
    std::ifstream in(dir.Path() / "cover.bundle", std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

}  // namespace vireo::test
