#pragma once
// Catalogues for tests: a small hand-made one and large generated ones that use every field
// (both resource kinds, long and non-ASCII strings, several positions), and a deep
// comparison of two catalogue trees.
//
//   vireo::CategoryList cats = vireo::test::GenerateCatalogue(/*seed=*/7, 3, 50);
//   vireo::test::ExpectSameCatalogue(cats, readBack);
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <vector>

#include "src/catalogue/ArCategory.h"

namespace vireo::test {

// One category "Museums" with two items: "Lamp" (every field set, a content bundle and a
// plain resource) and "Bare" (nothing set).
CategoryList SmallCatalogue();
CategoryList GenerateCatalogue(std::uint32_t seed, int categories, int itemsPerCategory);
void ExpectSameCatalogue(const CategoryList& expected, const CategoryList& actual);

// Building manifest bytes by hand: little-endian fields joined in order.
using Bytes = std::vector<std::uint8_t>;
inline Bytes Concat(std::initializer_list<Bytes> parts) {
    Bytes out;
    for (const Bytes& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}
inline Bytes Int32(std::int32_t v) {
    Bytes b(4);
    std::memcpy(b.data(), &v, 4);
    return b;
}
inline Bytes Double(double v) {
    Bytes b(8);
    std::memcpy(b.data(), &v, 8);
    return b;
}

}  // namespace vireo::test
