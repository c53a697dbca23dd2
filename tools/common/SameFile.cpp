/*
 * Compares file identity when both paths exist, and normalised spelling otherwise.
 */
#include "tools/common/SameFile.h"

namespace vireo::tools {

bool SameFile(const std::filesystem::path& a, const std::filesystem::path& b) {
    std::error_code ec;
    if (std::filesystem::exists(a, ec) && std::filesystem::exists(b, ec))
        return std::filesystem::equivalent(a, b, ec) && !ec;
    // Covers an output not yet written: "out/../a.txt" and "a.txt" count as the same.
    return std::filesystem::absolute(a, ec).lexically_normal() ==
           std::filesystem::absolute(b, ec).lexically_normal();
}

}  // namespace vireo::tools
