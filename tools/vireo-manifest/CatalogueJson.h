#pragma once
// The catalogue as JSON, the form publishers write and `vireo-manifest dump` prints:
//   {"categories":[{"name":…,"items":[{"name":…,"gpsLocations":[{"x":…,"y":…}],
//     "socialInfo":{"phoneNumber":…},"resources":[{"name":…,"type":1,"Url":…,"Hash":…,
//     "ContentLength":…,"AssetBundleName":…}],…}]}]}
// Item and resource fields keep their catalogue names; a string left out is empty; a
// number or flag left out is zero or false; an unknown field is an error. Every field read
// is also printed, so printed JSON builds the same catalogue again. A resource may name a
// "file" (relative to the JSON file) instead of "Hash" and "ContentLength": they are taken
// from it (MD5, size), and with a base address its "Url" too when left out. A "Url" without
// a scheme ("covers/lamp.bundle") is taken relative to the base address, and is an error
// without one (unless kept as it is, for a catalogue whose server is known only later). Coordinates
// that are not finite numbers are written as "NaN", "Infinity" or
// "-Infinity".
//
//   auto cats = vireo::tools::CatalogueFromJson(text, {.jsonFolder = dir});
//   if (!cats) fail(cats.error());
//   // cats.error(): "categories[0].items[2].gpsLocations[1].x: expected a number"
#include <filesystem>
#include <string>
#include <string_view>

#include "engine/core/Status.h"
#include "src/catalogue/ArCategory.h"

namespace vireo::tools {

struct JsonBuildOptions {
    std::filesystem::path jsonFolder;  // where "file" paths start
    std::string baseUrl;  // relative addresses start here; empty: a left-out "Url" stays empty
    bool keepRelativeUrls = false;  // a relative "Url" stays relative (no base address needed)
};

// The catalogue, or the error "<place>: <reason>" (or the parser's own message).
engine::Result<CategoryList> CatalogueFromJson(std::string_view text,
                                               const JsonBuildOptions& options);
// The JSON text, indented, ending in a newline; an error naming the place of a string that
// is not valid UTF-8, which JSON cannot carry.
engine::Result<std::string> CatalogueToJson(const CategoryList& categories);

}  // namespace vireo::tools
