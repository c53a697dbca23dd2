#pragma once
// Catalogues for tests: a small hand-made one and large generated ones that use every field
// (both resource kinds, long and non-ASCII strings, several positions), and a deep
// comparison of two catalogue trees.
//
//   vireo::CategoryList cats = vireo::test::GenerateCatalogue(/*seed=*/7, 3, 50);
//   vireo::test::ExpectSameCatalogue(cats, readBack);
#include <cstdint>
#include <vector>

#include "src/catalogue/ArCategory.h"

namespace vireo::test {

// One category "Museums" with two items: "Lamp" (every field set, a content bundle and a
// plain resource) and "Bare" (nothing set).
CategoryList SmallCatalogue();
CategoryList GenerateCatalogue(std::uint32_t seed, int categories, int itemsPerCategory);
void ExpectSameCatalogue(const CategoryList& expected, const CategoryList& actual);

}  // namespace vireo::test
