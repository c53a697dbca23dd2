/*
 * Holds typed settings in memory and writes the changes to an SQLite file on Save. Open fills
 * values_ from the table, and the getters read that map alone. Setters and deletions change
 * values_ at once and note the key in dirty_, or set clearAll_; Save passes these to
 * Database::Write, which applies them in one transaction. A store without a database notes no
 * changes, and its Save succeeds at once. The static Settings functions forward to the store given
 * to Use, or to an in-memory one while there is none.
 */
#include "engine/storage/SettingsStore.h"

#include <sqlite3.h>

#include <cmath>
#include <limits>
#include <string_view>
#include <system_error>

#include "engine/core/Log.h"

namespace engine {
namespace {

// Stored in the "type" column; the numbers are part of the file format.
enum StoredType : int { kStoredInt = 0, kStoredFloat = 1, kStoredString = 2 };

// An SQLite result code with its message; rc == SQLITE_OK means success.
struct Outcome {
    int rc = SQLITE_OK;
    std::string message;
    bool Ok() const { return rc == SQLITE_OK; }
};

// Extended result codes keep the primary code in their low byte: SQLITE_CORRUPT_INDEX is 779, and
// 779 & 0xff is 11, SQLITE_CORRUPT. Open turns extended codes on, so a direct comparison would
// miss such cases.
bool IsCorruption(int rc) {
    const int primary = rc & 0xff;
    return primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB;
}

std::string Describe(const std::filesystem::path& file) {
    return file.string();
}

// Moves the database and its journals aside so that "<file>.corrupt" keeps its own
// "-wal"/"-journal" next to it and the original name is free for a new database.
Status MoveAside(const std::filesystem::path& file) {
    const std::string base = file.string();
    const std::string aside = base + ".corrupt";
    std::error_code ec;
    // An earlier ".corrupt" file is replaced, so only the latest one is kept. If this rename
    // fails, the journals stay where they are, next to their database.
    std::filesystem::rename(base, aside, ec);
    if (ec) {
        return Status::Error(fmt::format("cannot move {0} to {1}: {2}", base, aside, ec.message()));
    }
    for (const char* suffix : {"-wal", "-journal"}) {
        std::error_code ignored;
        // A journal whose existence cannot be determined counts as absent.
        if (std::filesystem::exists(base + suffix, ignored)) {
            std::filesystem::rename(base + suffix, aside + suffix, ec);
            if (ec) {
                return Status::Error(
                    fmt::format("cannot move {0}{1} aside: {2}", base, suffix, ec.message()));
            }
        }
    }
    std::error_code ignored;
    std::filesystem::remove(base + "-shm", ignored);  // only an index of the moved WAL
    return {};
}

}  // namespace

// The SQLite connection of a store: table "settings"(key, type, value), WAL journal with
// synchronous=FULL, so a committed Save survives a crash and an interrupted one leaves
// the previous state.
class SettingsStore::Database {
public:
    Database() = default;
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;
    // Statements are finalized before the connection closes. All three calls accept null, so a
    // database whose Open stopped halfway can be destroyed too.
    ~Database() {
        sqlite3_finalize(upsert_);
        sqlite3_finalize(remove_);
        sqlite3_close_v2(db_);
    }

    // Each step runs only if the ones before it succeeded, and the first failure is returned.
    // After a failure `values` may hold part of the rows, so the caller has to clear it before
    // trying again.
    Outcome Open(const std::filesystem::path& file, std::map<std::string, Value>& values) {
        int rc = sqlite3_open_v2(file.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE,
                                 nullptr);
        // SQLite usually sets db_ even when opening fails; the destructor closes it.
        if (rc != SQLITE_OK) return Failure(rc, "open");
        sqlite3_extended_result_codes(db_, 1);
        // Waits up to 5000 ms for another connection's lock before reporting that the database is
        // busy.
        sqlite3_busy_timeout(db_, 5000);
        // SQLite may open a write-protected file read-only although writing was asked for. Testing
        // here reports that at opening and not at the first Save. The code does not count as
        // corruption, so the file is not moved aside.
        if (sqlite3_db_readonly(db_, "main") == 1)
            return {SQLITE_READONLY, "the file is read-only"};
        Outcome o = Exec("PRAGMA journal_mode=WAL");
        if (o.Ok()) o = Exec("PRAGMA synchronous=FULL");
        // Runs before the table is created or read, so that damage is found before this code adds
        // to the file.
        if (o.Ok()) o = QuickCheck();
        if (o.Ok()) {
            // The value column has no declared type, so SQLite stores integers, floats and text as
            // they are bound, and Read can compare the stored kind with the type column.
            o = Exec(
                "CREATE TABLE IF NOT EXISTS settings("
                "key TEXT PRIMARY KEY NOT NULL, type INTEGER NOT NULL, value) WITHOUT ROWID");
        }
        if (o.Ok()) {
            o = Prepare("INSERT OR REPLACE INTO settings(key, type, value) VALUES(?1, ?2, ?3)",
                        &upsert_);
        }
        if (o.Ok()) o = Prepare("DELETE FROM settings WHERE key = ?1", &remove_);
        if (o.Ok()) o = Read(values);
        return o;
    }

    // Applies the changes in one transaction; on failure nothing of them is kept.
    Outcome Write(bool clearAll, const std::set<std::string>& keys,
                  const std::map<std::string, Value>& values) {
        // A file unlinked or replaced since Open would take the changes with it.
        int moved = 0;
        // Where the file system layer does not support this query, the call returns another code
        // and the test is skipped.
        if (sqlite3_file_control(db_, "main", SQLITE_FCNTL_HAS_MOVED, &moved) == SQLITE_OK &&
            moved) {
            return {SQLITE_READONLY_DBMOVED, "the file was removed or replaced while open"};
        }
        // IMMEDIATE takes the write lock now, so any wait for another writer happens before the
        // first change.
        Outcome o = Exec("BEGIN IMMEDIATE");
        if (!o.Ok()) return o;
        // The clearing comes before the keys, so values set after DeleteAll survive: DeleteAll
        // followed by SetInt("a", 1) empties the table and then writes the row for a.
        if (clearAll) o = Exec("DELETE FROM settings");
        for (auto key = keys.begin(); o.Ok() && key != keys.end(); ++key) {
            auto found = values.find(*key);
            // A changed key that is no longer in the map was deleted, so its row is removed.
            o = found == values.end() ? Remove(*key) : Upsert(*key, found->second);
        }
        if (o.Ok()) o = Exec("COMMIT");
        // After some errors SQLite has already rolled back by itself, and autocommit is on again;
        // a second ROLLBACK would only fail. Its outcome is dropped so that `o` keeps the first
        // error.
        if (!o.Ok() && !sqlite3_get_autocommit(db_)) Exec("ROLLBACK");
        return o;
    }

private:
    // Without a connection there is no message to ask for, so the general text for the code is
    // used.
    Outcome Failure(int rc, std::string_view what) const {
        return {rc, fmt::format("{0}: {1}", what, db_ ? sqlite3_errmsg(db_) : sqlite3_errstr(rc))};
    }

    Outcome Exec(const char* sql) {
        const int rc = sqlite3_exec(db_, sql, nullptr, nullptr, nullptr);
        return rc == SQLITE_OK ? Outcome{} : Failure(rc, sql);
    }

    Outcome Prepare(const char* sql, sqlite3_stmt** statement) {
        const int rc = sqlite3_prepare_v2(db_, sql, -1, statement, nullptr);
        return rc == SQLITE_OK ? Outcome{} : Failure(rc, sql);
    }

    // Steps a prepared statement that returns no rows, then makes it ready for reuse.
    Outcome Run(sqlite3_stmt* statement, std::string_view what) {
        const int rc = sqlite3_step(statement);
        sqlite3_reset(statement);
        // Upsert relies on this: it leaves the value of a NaN unbound, and without the clearing
        // the previous row's value would be written in its place.
        sqlite3_clear_bindings(statement);
        return rc == SQLITE_DONE ? Outcome{} : Failure(rc, what);
    }

    // A sound database answers with the single row "ok". Any other text becomes SQLITE_CORRUPT,
    // which makes SettingsStore::Open move the file aside; only the first problem reported goes
    // into the message.
    Outcome QuickCheck() {
        sqlite3_stmt* statement = nullptr;
        Outcome o = Prepare("PRAGMA quick_check", &statement);
        if (o.Ok()) {
            const int rc = sqlite3_step(statement);
            if (rc != SQLITE_ROW) {
                o = Failure(rc, "quick_check");
            } else {
                const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, 0));
                std::string result = text ? text : "";
                if (result != "ok") o = {SQLITE_CORRUPT, "quick_check: " + result};
            }
        }
        // Finalizing null does nothing, so this also serves when Prepare failed.
        sqlite3_finalize(statement);
        return o;
    }

    Outcome Read(std::map<std::string, Value>& values) {
        sqlite3_stmt* statement = nullptr;
        Outcome o = Prepare("SELECT key, type, value FROM settings", &statement);
        int rc = SQLITE_ROW;
        while (o.Ok() && (rc = sqlite3_step(statement)) == SQLITE_ROW) {
            const auto* keyText = reinterpret_cast<const char*>(sqlite3_column_text(statement, 0));
            // The length comes from SQLite and not from a terminating zero, so a key with a zero
            // byte inside is read whole.
            std::string key(keyText ? keyText : "", sqlite3_column_bytes(statement, 0));
            const int type = sqlite3_column_int(statement, 1);
            const int column = sqlite3_column_type(statement, 2);
            if (type == kStoredInt && column == SQLITE_INTEGER) {
                const sqlite3_int64 v = sqlite3_column_int64(statement, 2);
                // A number outside the range of int, such as 3000000000, is not cut down but falls
                // through to the warning below.
                if (v >= std::numeric_limits<int>::min() && v <= std::numeric_limits<int>::max()) {
                    values[key] = static_cast<int>(v);
                    continue;
                }
            } else if (type == kStoredFloat && column == SQLITE_FLOAT) {
                values[key] = static_cast<float>(sqlite3_column_double(statement, 2));
                continue;
            } else if (type == kStoredFloat && column == SQLITE_NULL) {
                values[key] = std::numeric_limits<float>::quiet_NaN();  // SQLite keeps NaN as NULL
                continue;
            } else if (type == kStoredString && column == SQLITE_TEXT) {
                const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, 2));
                values[key] = std::string(text ? text : "", sqlite3_column_bytes(statement, 2));
                continue;
            }
            // Reached when the type and the stored kind do not match. The row stays in the file
            // until the key is set again or DeleteAll is saved.
            Log::Warning("Settings store: ignoring key {0} with an unreadable value", key);
        }
        // The loop also ends on an error; only SQLITE_DONE means that all rows were read.
        if (o.Ok() && rc != SQLITE_DONE) o = Failure(rc, "read");
        sqlite3_finalize(statement);
        return o;
    }

    // SQLITE_STATIC makes SQLite use the strings without copying them, so key and value must stay
    // unchanged until Run has finished. They do, as Write holds both containers by const
    // reference.
    Outcome Upsert(const std::string& key, const Value& value) {
        int rc =
            sqlite3_bind_text64(upsert_, 1, key.data(), key.size(), SQLITE_STATIC, SQLITE_UTF8);
        if (const int* i = std::get_if<int>(&value)) {
            if (rc == SQLITE_OK) rc = sqlite3_bind_int(upsert_, 2, kStoredInt);
            if (rc == SQLITE_OK) rc = sqlite3_bind_int(upsert_, 3, *i);
        } else if (const float* f = std::get_if<float>(&value)) {
            if (rc == SQLITE_OK) rc = sqlite3_bind_int(upsert_, 2, kStoredFloat);
            // A NaN is left unbound and so stored as NULL, with the float type beside it; Read
            // turns that pair back into NaN.
            if (rc == SQLITE_OK && !std::isnan(*f)) rc = sqlite3_bind_double(upsert_, 3, *f);
        } else {
            const std::string& s = std::get<std::string>(value);
            if (rc == SQLITE_OK) rc = sqlite3_bind_int(upsert_, 2, kStoredString);
            if (rc == SQLITE_OK) {
                rc =
                    sqlite3_bind_text64(upsert_, 3, s.data(), s.size(), SQLITE_STATIC, SQLITE_UTF8);
            }
        }
        if (rc != SQLITE_OK) {
            // Run, which normally clears the bindings, is not reached here, so they are dropped
            // before the statement is used again.
            sqlite3_clear_bindings(upsert_);
            return Failure(rc, "bind");
        }
        return Run(upsert_, "write");
    }

    // Deleting a key that has no row still succeeds, as happens when a setting is made and deleted
    // between two saves.
    Outcome Remove(const std::string& key) {
        const int rc =
            sqlite3_bind_text64(remove_, 1, key.data(), key.size(), SQLITE_STATIC, SQLITE_UTF8);
        if (rc != SQLITE_OK) return Failure(rc, "bind");
        return Run(remove_, "delete");
    }

    sqlite3* db_ = nullptr;
    sqlite3_stmt* upsert_ = nullptr;
    sqlite3_stmt* remove_ = nullptr;
};

// Defaulted here, after the definition of Database, because std::unique_ptr can delete only a
// complete type.
SettingsStore::SettingsStore() = default;
SettingsStore::~SettingsStore() = default;
SettingsStore::SettingsStore(SettingsStore&&) noexcept = default;
SettingsStore& SettingsStore::operator=(SettingsStore&&) noexcept = default;

// A corrupt file is moved aside and a new one opened, once; a second failure is returned. Other
// errors, such as a busy or read-only database, leave the file in place.
Result<std::unique_ptr<SettingsStore>> SettingsStore::Open(const std::filesystem::path& file) {
    if (file.has_parent_path()) {
        std::error_code ec;
        std::filesystem::create_directories(file.parent_path(), ec);
        if (ec) {
            return Status::Error(fmt::format("cannot create folder {0}: {1}",
                                             Describe(file.parent_path()), ec.message()));
        }
    }
    std::unique_ptr<SettingsStore> store(new SettingsStore());
    store->file_ = file;
    store->db_ = std::make_unique<Database>();
    Outcome o = store->db_->Open(file, store->values_);
    if (!o.Ok() && IsCorruption(o.rc)) {
        store->db_ = std::make_unique<Database>();  // closes the corrupt file first
        // The failed attempt may have read some rows before it met the damage.
        store->values_.clear();
        if (Status moved = MoveAside(file); !moved) {
            return Status::Error(fmt::format("{0} is corrupt ({1}) and {2}", Describe(file),
                                             o.message, moved.error()));
        }
        Log::Error("Settings store: {0}", fmt::format("{0} is corrupt ({1}); moved it to "
                                                      "{0}.corrupt and starting empty",
                                                      Describe(file), o.message));
        o = store->db_->Open(file, store->values_);
    }
    if (!o.Ok())
        return Status::Error(fmt::format("cannot open {0}: {1}", Describe(file), o.message));
    return store;
}

// With db_ left null, the setters note no changes and Save has nothing to write.
std::unique_ptr<SettingsStore> SettingsStore::InMemory() {
    return std::unique_ptr<SettingsStore>(new SettingsStore());
}

// The new value replaces the old one even if its type differs. Only the key is noted, so three
// changes to one key before a Save write one row, with the last value.
void SettingsStore::Set(const std::string& key, Value value) {
    values_[key] = std::move(value);
    if (db_) dirty_.insert(key);
}

void SettingsStore::SetInt(const std::string& key, int value) {
    Set(key, value);
}
void SettingsStore::SetFloat(const std::string& key, float value) {
    Set(key, value);
}
void SettingsStore::SetString(const std::string& key, const std::string& value) {
    Set(key, value);
}

// Types are not converted: a key that holds a float gives defaultValue here, just like a missing
// key. GetFloat and GetString work the same way.
int SettingsStore::GetInt(const std::string& key, int defaultValue) const {
    auto found = values_.find(key);
    const int* v = found == values_.end() ? nullptr : std::get_if<int>(&found->second);
    return v ? *v : defaultValue;
}

float SettingsStore::GetFloat(const std::string& key, float defaultValue) const {
    auto found = values_.find(key);
    const float* v = found == values_.end() ? nullptr : std::get_if<float>(&found->second);
    return v ? *v : defaultValue;
}

std::string SettingsStore::GetString(const std::string& key,
                                     const std::string& defaultValue) const {
    auto found = values_.find(key);
    const std::string* v =
        found == values_.end() ? nullptr : std::get_if<std::string>(&found->second);
    return v ? *v : defaultValue;
}

bool SettingsStore::HasKey(const std::string& key) const {
    return values_.count(key) != 0;
}

void SettingsStore::DeleteKey(const std::string& key) {
    // Write recognises a deletion by a noted key without a value, so erasing and noting belong
    // together. A key that was not in the map notes nothing.
    if (values_.erase(key) != 0 && db_) dirty_.insert(key);
}

void SettingsStore::DeleteAll() {
    values_.clear();
    // Clearing the table covers the changes noted so far; those made afterwards are noted anew and
    // written after the clearing.
    dirty_.clear();
    if (db_) clearAll_ = true;
}

Status SettingsStore::Save() {
    // Without changes the file is not touched.
    if (!db_ || (!clearAll_ && dirty_.empty())) return {};
    Outcome o = db_->Write(clearAll_, dirty_, values_);
    if (!o.Ok())
        return Status::Error(fmt::format("cannot save {0}: {1}", Describe(file_), o.message));
    // Reached only after a successful write, so the changes of a failed Save stay noted and the
    // next Save tries them again.
    dirty_.clear();
    clearAll_ = false;
    return {};
}

namespace {

SettingsStore*& CurrentStore() {
    static SettingsStore* current = nullptr;
    return current;
}

// Never destroyed, so calls made while the program exits still find it.
SettingsStore& FallbackStore() {
    static SettingsStore* const fallback = SettingsStore::InMemory().release();
    return *fallback;
}

// Chosen anew on each call, so a change made by Use takes effect with the next access.
SettingsStore& Target() {
    return CurrentStore() ? *CurrentStore() : FallbackStore();
}

}  // namespace

// The pointer is kept without taking ownership, so the store must live until Use is called with
// another one or with null. Values held by the fallback are dropped, not carried over into the new
// store.
void Settings::Use(SettingsStore* store) {
    CurrentStore() = store;
    FallbackStore().DeleteAll();
}

void Settings::SetInt(const std::string& key, int value) {
    Target().SetInt(key, value);
}
int Settings::GetInt(const std::string& key, int defaultValue) {
    return Target().GetInt(key, defaultValue);
}
void Settings::SetFloat(const std::string& key, float value) {
    Target().SetFloat(key, value);
}
float Settings::GetFloat(const std::string& key, float defaultValue) {
    return Target().GetFloat(key, defaultValue);
}
void Settings::SetString(const std::string& key, const std::string& value) {
    Target().SetString(key, value);
}
std::string Settings::GetString(const std::string& key, const std::string& defaultValue) {
    return Target().GetString(key, defaultValue);
}
bool Settings::HasKey(const std::string& key) {
    return Target().HasKey(key);
}
void Settings::DeleteKey(const std::string& key) {
    Target().DeleteKey(key);
}
void Settings::DeleteAll() {
    Target().DeleteAll();
}
// While the fallback is in use this reports success, although nothing is written to disk.
Status Settings::Save() {
    return Target().Save();
}

}  // namespace engine
