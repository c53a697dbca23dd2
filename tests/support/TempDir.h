#pragma once
// A fresh, empty folder for one test, removed when the test ends.
//
//   TempDir dir;                         // under $VIREO_TEST_TMP, or the system's temp folder
//   auto file = dir.Path() / "settings.db";
#include <filesystem>

namespace vireo::test {

class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::filesystem::path& Path() const { return path_; }

private:
    std::filesystem::path path_;
};

}  // namespace vireo::test
