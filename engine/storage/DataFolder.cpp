/*
 * One optional path shared by the whole process decides the data folder: Set fills it, Reset
 * empties it, and while it is empty Get and PersistentDataPath follow the environment.
 */
#include "engine/storage/DataFolder.h"

#include <cstdlib>
#include <optional>
#include <system_error>

#include "engine/core/Log.h"

namespace engine {
namespace {

std::optional<std::filesystem::path>& SetFolder() {
    // Built on first use, so Set also works while other globals are still being initialised.
    static std::optional<std::filesystem::path> folder;
    return folder;
}

const char* NonEmptyEnv(const char* name) {
    const char* value = std::getenv(name);
    return value && *value ? value : nullptr;
}

}  // namespace

std::filesystem::path DefaultDataFolder() {
    if (const char* xdg = NonEmptyEnv("XDG_DATA_HOME")) {
        std::filesystem::path base(xdg);
        if (base.is_absolute()) return base / "vireo";
    }
    if (const char* home = NonEmptyEnv("HOME")) {
        return std::filesystem::path(home) / ".local" / "share" / "vireo";
    }
    return std::filesystem::path("./vireo-data");
}

void DataFolder::Set(std::filesystem::path folder) {
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    if (ec) Log::Error("Data folder: cannot create {0}: {1}", folder.string(), ec.message());
    SetFolder() = std::move(folder);
}

const std::filesystem::path& DataFolder::Get() {
    if (SetFolder()) return *SetFolder();
    // The environment may change between calls; each thread keeps its own copy.
    thread_local std::filesystem::path fallback;
    // A reference returned earlier on this thread now shows the new value; copy the path to keep
    // it.
    fallback = DefaultDataFolder();
    return fallback;
}

std::string DataFolder::PersistentDataPath() {
    // The size test keeps the root folder "/" from becoming an empty string.
    std::string text = Get().generic_string();
    while (text.size() > 1 && text.back() == '/') text.pop_back();
    return text;
}

void DataFolder::Reset() {
    SetFolder().reset();
}

}  // namespace engine
