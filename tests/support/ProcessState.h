#pragma once
// Every process-wide setting of the engine and the application at its start value, and a
// home folder of its own, for the lifetime of one object.
//
//   ProcessState state;            // resets everything; HOME and XDG_DATA_HOME -> state.Home()
//   ...                            // the test, and any program it starts, sees a fresh home
//   // the destructor resets everything again and gives back HOME and XDG_DATA_HOME
//
// The test programs' main (TestMain.cpp) gives every test one, from before its fixture is
// made until after it is destroyed, so fixtures neither reset these by hand nor leak them.
// A new process-wide setting (a static, an override, an instance) is reset in Reset().
#include <filesystem>

#include "tests/support/ScopedEnvironment.h"
#include "tests/support/TempDir.h"

namespace vireo::test {

class ProcessState {
public:
    ProcessState();
    ~ProcessState();
    ProcessState(const ProcessState&) = delete;
    ProcessState& operator=(const ProcessState&) = delete;

    // HOME for this object's lifetime (XDG_DATA_HOME is Home() / ".local/share").
    const std::filesystem::path& Home() const { return home_.Path(); }

    // Puts every process-wide setting back to its start value.
    static void Reset();

private:
    TempDir home_;
    ScopedEnvironment environment_;
};

}  // namespace vireo::test
