#pragma once
// The largest single heap allocation made while a watch lives (this test binary replaces
// the global allocation functions to see them).
//
//   AllocationWatch watch;
//   ReadSomething();
//   EXPECT_LT(watch.Largest(), 64 * 1024);
#include <cstddef>

namespace vireo::test {

class AllocationWatch {
public:
    AllocationWatch();
    ~AllocationWatch();
    std::size_t Largest() const;
};

}  // namespace vireo::test
