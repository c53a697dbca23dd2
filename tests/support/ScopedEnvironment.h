#pragma once
// Sets or unsets environment variables for one scope and restores them afterwards.
//
//   ScopedEnvironment env;
//   env.Set("HOME", dir.c_str());
//   env.Set("XDG_DATA_HOME", nullptr);   // unset until `env` ends
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace vireo::test {

class ScopedEnvironment {
public:
    ScopedEnvironment() = default;
    ~ScopedEnvironment();
    ScopedEnvironment(const ScopedEnvironment&) = delete;
    ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;

    // nullptr unsets the variable.
    void Set(const std::string& name, const char* value);

private:
    std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

}  // namespace vireo::test
