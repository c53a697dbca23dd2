/*
 * Names each folder by process id and a per-process counter, so concurrent test programs and
 * several folders in one process stay apart.
 */
#include "tests/support/TempDir.h"

#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <string>

namespace vireo::test {

TempDir::TempDir() {
    static std::atomic<int> counter{0};
    const char* base = std::getenv("VIREO_TEST_TMP");
    std::filesystem::path root =
        base && *base ? std::filesystem::path(base) : std::filesystem::temp_directory_path();
    path_ = root / ("t" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
    // A folder left by an earlier process with the same id would otherwise keep its contents.
    std::filesystem::remove_all(path_);
    std::filesystem::create_directories(path_);
}

TempDir::~TempDir() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
}

}  // namespace vireo::test
