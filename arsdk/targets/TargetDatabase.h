#pragma once
// Target databases: NAME.xml (the targets' names, printed sizes and counts, for people and
// tools) and NAME.dat (the data: magic "VTDB", a version, then little-endian records).
// Reading checks every count against the bytes left and the two files against each other.
//
//   arsdk::TargetDatabase db{"catalogue", {poster, cover}};
//   if (engine::Status s = arsdk::WriteTargetDatabase(db, "out"); !s) ...  // out/catalogue.xml,
//   .dat auto read = arsdk::ReadTargetDatabase("out/catalogue.xml");            // or ".dat"
#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "arsdk/targets/ImageTarget.h"
#include "engine/core/Status.h"

namespace arsdk {

struct TargetDatabase {
    std::string name;
    std::vector<ImageTargetData> targets;
};

// What NAME.xml says of one target.
struct TargetSummary {
    std::string name;
    float width = 0, height = 0;
    std::uint32_t features = 0;
    int greyWidth = 0, greyHeight = 0;
};

inline constexpr std::uint32_t kTargetDataVersion = 1;

std::vector<std::uint8_t> EncodeTargetData(const std::vector<ImageTargetData>& targets);
engine::Result<std::vector<ImageTargetData>> DecodeTargetData(std::span<const std::uint8_t> bytes);

std::string EncodeTargetSummary(const TargetDatabase& db);
// The database's name and its targets' summaries.
engine::Result<std::pair<std::string, std::vector<TargetSummary>>> DecodeTargetSummary(
    std::string_view xml);

// Writes DIR/NAME.xml and DIR/NAME.dat (the name must be a plain file name).
engine::Status WriteTargetDatabase(const TargetDatabase& db, const std::filesystem::path& dir);
// Reads a database from either of its two files.
engine::Result<TargetDatabase> ReadTargetDatabase(const std::filesystem::path& file);

}  // namespace arsdk
