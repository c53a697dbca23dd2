// Screenshots as files: the PNG holds the picture's pixels, top row first, and replaces the
// file whole; a path that cannot be written says why.
#include "engine/render/Screenshot.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#define STB_IMAGE_IMPLEMENTATION
#define STB_IMAGE_STATIC
#define STBI_ONLY_PNG
#include <stb/stb_image.h>

#include "tests/support/TempDir.h"

namespace engine {
namespace {

// 2 x 3 pixels, each a different colour: red, green / blue, white / black, half grey.
Picture SmallPicture() {
    return {2, 3, {255, 0,   0,   255, 0, 255, 0, 255, 0,   0,   255, 255,
                   255, 255, 255, 255, 0, 0,   0, 255, 128, 128, 128, 128}};
}

Picture ReadPng(const std::filesystem::path& path) {
    Picture p;
    int channels = 0;
    stbi_uc* pixels = stbi_load(path.c_str(), &p.width, &p.height, &channels, 4);
    if (!pixels) return {};
    p.rgba.assign(pixels, pixels + static_cast<std::size_t>(p.width * p.height * 4));
    stbi_image_free(pixels);
    return p;
}

TEST(Screenshot, APngHoldsThePicturesPixelsAndReplacesTheFileWhole) {
    vireo::test::TempDir dir;
    const auto path = dir.Path() / "shot.png";
    std::ofstream(path) << "an older file";
    ASSERT_TRUE(Screenshot::WritePng(SmallPicture(), path));
    const Picture read = ReadPng(path);
    EXPECT_EQ(read.width, 2);
    EXPECT_EQ(read.height, 3);
    EXPECT_EQ(read.rgba, SmallPicture().rgba);  // the top row is the file's first
    // Nothing but the picture is left in the folder.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.Path()), {}), 1);
}

TEST(Screenshot, WhatCannotBeWrittenSaysWhy) {
    vireo::test::TempDir dir;
    std::filesystem::create_directory(dir.Path() / "folder");
    const struct Case {
        const char* name;
        Picture picture;
        std::filesystem::path path;
        const char* reason;
    } cases[] = {
        {"a missing folder", SmallPicture(), dir.Path() / "missing" / "a.png",
         "No such file or directory"},
        {"a folder in the way", SmallPicture(), dir.Path() / "folder", "Is a directory"},
        {"an empty picture", Picture{}, dir.Path() / "empty.png", "the picture is empty or short"},
        {"too few pixels", Picture{2, 2, std::vector<std::uint8_t>(12)}, dir.Path() / "short.png",
         "the picture is empty or short"},
    };
    for (const Case& c : cases) {
        const Status s = Screenshot::WritePng(c.picture, c.path);
        ASSERT_FALSE(s) << c.name;
        EXPECT_EQ(s.error(), "cannot write " + c.path.string() + ": " + c.reason) << c.name;
    }
    // No temporary file stays behind.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.Path()), {}), 1);
    EXPECT_TRUE(std::filesystem::is_empty(dir.Path() / "folder"));
}

}  // namespace
}  // namespace engine
