// The main of every test program: GoogleTest, with a fresh ProcessState around each test.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <optional>

#include "tests/support/ProcessState.h"

namespace {

class FreshProcessState : public ::testing::EmptyTestEventListener {
    // Called before the fixture is made and after it is destroyed.
    void OnTestStart(const ::testing::TestInfo&) override { state_.emplace(); }
    void OnTestEnd(const ::testing::TestInfo&) override { state_.reset(); }

    std::optional<vireo::test::ProcessState> state_;
};

}  // namespace

int main(int argc, char** argv) {
    ::testing::InitGoogleMock(&argc, argv);
    ::testing::UnitTest::GetInstance()->listeners().Append(new FreshProcessState);
    return RUN_ALL_TESTS();
}
