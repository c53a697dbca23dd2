#pragma once
// Persistent key-value settings (ints, floats, strings) kept in an SQLite file.
//
//   auto opened = engine::SettingsStore::Open(engine::DataFolder::Get() / "settings.db");
//   if (!opened) return opened.status();         // says which file and why
//   std::unique_ptr<engine::SettingsStore> store = std::move(opened).value();
//   engine::Settings::Use(store.get());          // nullptr: an empty in-memory store
//   if (engine::Settings::GetInt("disclaimerread") == 0) { ... }
//   engine::Settings::SetInt("disclaimerread", 1);
//   if (auto saved = engine::Settings::Save(); !saved) ...   // one transaction: all or nothing
//
// Values are read from the file once, at Open; Set and Delete change memory only and
// Save writes every change since the last Save atomically. Unsaved changes are lost when
// the process ends (the destructor does not save). A key holds one type at a time: getting
// it as another type returns the default. Neither class is thread-safe.
#include <filesystem>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <variant>

#include "engine/core/Status.h"

namespace engine {

class SettingsStore {
public:
    // Opens or creates the file (and its parent folders), or says why it cannot. A corrupt
    // file is moved aside to "<file>.corrupt" (with its journal), which is logged, and the
    // store starts empty.
    static Result<std::unique_ptr<SettingsStore>> Open(const std::filesystem::path& file);
    // A store that keeps nothing on disk; Save does nothing and succeeds.
    static std::unique_ptr<SettingsStore> InMemory();

    ~SettingsStore();
    SettingsStore(SettingsStore&&) noexcept;
    SettingsStore& operator=(SettingsStore&&) noexcept;
    SettingsStore(const SettingsStore&) = delete;
    SettingsStore& operator=(const SettingsStore&) = delete;

    void SetInt(const std::string& key, int value);
    int GetInt(const std::string& key, int defaultValue = 0) const;
    void SetFloat(const std::string& key, float value);
    float GetFloat(const std::string& key, float defaultValue = 0.f) const;
    void SetString(const std::string& key, const std::string& value);
    std::string GetString(const std::string& key, const std::string& defaultValue = "") const;
    bool HasKey(const std::string& key) const;
    void DeleteKey(const std::string& key);
    void DeleteAll();
    // Writes the changes since the last successful Save in one transaction. On failure
    // (also when the file was removed or replaced since Open, where the changes would be
    // lost) keeps the changes pending for the next Save and says why.
    Status Save();

    const std::filesystem::path& File() const { return file_; }

private:
    class Database;
    using Value = std::variant<int, float, std::string>;

    SettingsStore();
    void Set(const std::string& key, Value value);

    std::filesystem::path file_;
    std::unique_ptr<Database> db_;  // null for an in-memory store
    std::map<std::string, Value> values_;
    std::set<std::string> dirty_;  // keys set or deleted since the last Save
    bool clearAll_ = false;        // DeleteAll since the last Save
};

// The store the application talks to, set once at start-up. Until Use is given a store
// (and after Use(nullptr)) calls go to an empty in-memory store.
class Settings {
public:
    // Makes `store` (not owned; nullptr for none) the current store and empties the
    // in-memory fallback.
    static void Use(SettingsStore* store);

    static void SetInt(const std::string& key, int value);
    static int GetInt(const std::string& key, int defaultValue = 0);
    static void SetFloat(const std::string& key, float value);
    static float GetFloat(const std::string& key, float defaultValue = 0.f);
    static void SetString(const std::string& key, const std::string& value);
    static std::string GetString(const std::string& key, const std::string& defaultValue = "");
    static bool HasKey(const std::string& key);
    static void DeleteKey(const std::string& key);
    static void DeleteAll();
    static Status Save();
};

}  // namespace engine
