#pragma once
// The folder where the program keeps what must outlive it (settings, caches, downloads).
//
//   engine::DataFolder::Set(argsDataDir);   // from --data-dir DIR, at start-up; creates it
//   auto cache = engine::DataFolder::PersistentDataPath() + "/CustomCache";
//   auto settings = engine::DataFolder::Get() / "settings.db";
//
// Without Set, the folder is DefaultDataFolder(). Set it once at start-up, before other
// threads read it.
#include <filesystem>
#include <string>

namespace engine {

// $XDG_DATA_HOME/vireo when XDG_DATA_HOME is an absolute path, else $HOME/.local/share/vireo,
// else ./vireo-data.
std::filesystem::path DefaultDataFolder();

class DataFolder {
public:
    // Makes `folder` the data folder and creates it (and its parents); a failure to create
    // it is logged and the folder is used all the same.
    static void Set(std::filesystem::path folder);
    // The folder given to Set, or DefaultDataFolder() when none was set.
    static const std::filesystem::path& Get();
    // Get() as a string with '/' separators and no trailing slash.
    static std::string PersistentDataPath();
    // Forgets the folder given to Set, so Get() returns the default again.
    static void Reset();
};

}  // namespace engine
