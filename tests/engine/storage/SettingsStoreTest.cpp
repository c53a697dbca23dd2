// The settings store: values through Save and reopen, pending changes, deletions, one type
// per key, arbitrary keys, corrupt and unopenable files, and the Settings facade.
#include "engine/storage/SettingsStore.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <functional>
#include <limits>
#include <map>
#include <set>
#include <string>
#include <variant>
#include <vector>

#include "engine/core/Log.h"
#include "tests/support/TempDir.h"

namespace engine {
namespace {

using Value = std::variant<int, float, std::string>;
using State = std::map<std::string, Value>;

// Drives a settings store through its public calls and compares what it reports with expected
// values, in memory and again after reopening the file. Expected values are variants, so the type
// under which a key was stored is checked along with its content. These three constants are passed
// as getter defaults to make "nothing there" recognisable, so no test may store them as real
// values. The last tests go through the static Settings facade, which forwards to a store it is
// handed and must be detached before that store is destroyed.
constexpr int kNoInt = -424242;
constexpr float kNoFloat = -4242.5f;
const std::string kNoString = "<absent>";

// Plain == would reject NaN against NaN and accept 0.0 against -0.0, both wrong for a round-trip
// check. Two NaNs count as the same whatever their bits.
bool SameFloat(float a, float b) {
    if (std::isnan(a) || std::isnan(b)) return std::isnan(a) && std::isnan(b);
    return std::memcmp(&a, &b, sizeof a) == 0;  // tells 0.0 from -0.0
}

// The key holds exactly `value`: its own getter returns it, the other two their default.
void ExpectHolds(const SettingsStore& store, const std::string& key, const Value& value) {
    SCOPED_TRACE("key \"" + key + "\"");
    EXPECT_TRUE(store.HasKey(key));
    // At most one of these pointers is non-null, because a variant holds one alternative at a
    // time. For the value 7, GetInt must give 7, GetFloat -4242.5 and GetString "<absent>".
    const int* i = std::get_if<int>(&value);
    const float* f = std::get_if<float>(&value);
    const std::string* s = std::get_if<std::string>(&value);
    EXPECT_EQ(store.GetInt(key, kNoInt), i ? *i : kNoInt);
    const float gotFloat = store.GetFloat(key, kNoFloat);
    EXPECT_TRUE(SameFloat(gotFloat, f ? *f : kNoFloat)) << gotFloat;
    EXPECT_EQ(store.GetString(key, kNoString), s ? *s : kNoString);
}

// Asks with all three getters as well as HasKey, so a value left behind under one type is noticed
// even when HasKey already denies the key.
void ExpectAbsent(const SettingsStore& store, const std::string& key) {
    SCOPED_TRACE("key \"" + key + "\"");
    EXPECT_FALSE(store.HasKey(key));
    EXPECT_EQ(store.GetInt(key, kNoInt), kNoInt);
    EXPECT_EQ(store.GetFloat(key, kNoFloat), kNoFloat);
    EXPECT_EQ(store.GetString(key, kNoString), kNoString);
}

// Exactly one branch runs for a given variant, and the setter it calls decides the type of the
// key.
void Put(SettingsStore& store, const std::string& key, const Value& value) {
    if (auto* i = std::get_if<int>(&value)) store.SetInt(key, *i);
    if (auto* f = std::get_if<float>(&value)) store.SetFloat(key, *f);
    if (auto* s = std::get_if<std::string>(&value)) store.SetString(key, *s);
}

// Uses EXPECT because the ASSERT macros only work in functions returning void. A failed open
// therefore comes back as nullptr, and callers must assert the pointer before using it.
std::unique_ptr<SettingsStore> OpenOrFail(const std::filesystem::path& file) {
    auto store = SettingsStore::Open(file);
    EXPECT_TRUE(store.ok()) << store.error();
    return store ? std::move(store).value() : nullptr;
}

// Binary mode keeps the bytes as they are on disk. A file that cannot be opened reads as an empty
// string.
std::string ReadBytes(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

class SettingsStoreTest : public ::testing::Test {
protected:
    vireo::test::TempDir dir;
    // Must stay below dir, since members are initialised in declaration order and this one uses
    // it. The fixture does not create the two folders in between, so opening the store has to.
    std::filesystem::path file = dir.Path() / "nested" / "folder" / "settings.db";
};

TEST_F(SettingsStoreTest, EveryKindOfValueSurvivesSaveAndReopen) {
    // Covers the edges of each type, where a detour through text or a wider number could lose
    // something. The explicit length 12 (6 + 1 + 5) keeps the text after the nul, which would
    // otherwise be cut off at "before".
    const State values = {
        {"int zero", 0},
        {"int negative", -1},
        {"int min", std::numeric_limits<int>::min()},
        {"int max", std::numeric_limits<int>::max()},
        {"float half", 0.5f},
        {"float third", 1.f / 3.f},
        {"float negative zero", -0.f},
        {"float smallest", std::numeric_limits<float>::denorm_min()},
        {"float max", std::numeric_limits<float>::max()},
        {"float lowest", std::numeric_limits<float>::lowest()},
        {"float infinity", std::numeric_limits<float>::infinity()},
        {"float minus infinity", -std::numeric_limits<float>::infinity()},
        {"float nan", std::numeric_limits<float>::quiet_NaN()},
        {"string empty", std::string()},
        {"string plain", std::string("hello")},
        {"string utf8", std::string("Grüße, 世界 🌍")},
        {"string with nul", std::string("before\0after", 12)},
        {"string sql", std::string("'); DELETE FROM settings; --")},
        {"string long", std::string(200000, 'x')},
    };
    {
        auto store = OpenOrFail(file);
        ASSERT_TRUE(store);
        // Everything is written before anything is checked, so a write that disturbs another key
        // shows up.
        for (const auto& [key, value] : values) Put(*store, key, value);
        for (const auto& [key, value] : values) ExpectHolds(*store, key, value);
        ASSERT_TRUE(store->Save());
    }
    auto reopened = OpenOrFail(file);
    ASSERT_TRUE(reopened);
    for (const auto& [key, value] : values) ExpectHolds(*reopened, key, value);
}

TEST_F(SettingsStoreTest, UnsavedChangesReadBackButNeverReachTheFile) {
    {
        auto store = OpenOrFail(file);
        ASSERT_TRUE(store);
        store->SetInt("saved", 1);
        store->SetString("kept", "yes");
        ASSERT_TRUE(store->Save());
        // One change of each kind is left pending after the save: an overwrite, a new key and a
        // deletion.
        store->SetInt("saved", 2);
        store->SetFloat("unsaved", 3.5f);
        store->DeleteKey("kept");
        ExpectHolds(*store, "saved", 2);
        ExpectHolds(*store, "unsaved", 3.5f);
        ExpectAbsent(*store, "kept");
    }  // destroyed without Save
    // The file must still show the state of the single Save: "saved" is 1 rather than 2, and the
    // deleted key is back. Destroying the store must not save on its own.
    auto reopened = OpenOrFail(file);
    ASSERT_TRUE(reopened);
    ExpectHolds(*reopened, "saved", 1);
    ExpectHolds(*reopened, "kept", std::string("yes"));
    ExpectAbsent(*reopened, "unsaved");
}

// Each scenario starts from a saved store holding `kSeed`, acts, saves, and must then hold
// exactly `expected`, both in memory and after reopening.
TEST_F(SettingsStoreTest, ChangesSinceTheLastSaveAreWrittenExactly) {
    // One key of each type, so every scenario also shows that the keys it leaves alone keep both
    // value and type.
    const State kSeed = {{"a", 1}, {"b", std::string("bee")}, {"c", 2.5f}};
    struct Scenario {
        const char* name;
        std::function<void(SettingsStore&)> act;
        State expected;
    };
    const std::vector<Scenario> scenarios = {
        {"nothing", [](SettingsStore&) {}, kSeed},
        {"overwrite",
         [](SettingsStore& s) { s.SetInt("a", 7); },
         {{"a", 7}, {"b", std::string("bee")}, {"c", 2.5f}}},
        {"delete one", [](SettingsStore& s) { s.DeleteKey("b"); }, {{"a", 1}, {"c", 2.5f}}},
        {"delete missing key", [](SettingsStore& s) { s.DeleteKey("zzz"); }, kSeed},
        {"delete then set again",
         [](SettingsStore& s) {
             // The later set has to win. If the pending delete were still applied on top of it, 9
             // would be lost at the save.
             s.DeleteKey("a");
             s.SetInt("a", 9);
         },
         {{"a", 9}, {"b", std::string("bee")}, {"c", 2.5f}}},
        {"set new then delete it",
         [](SettingsStore& s) {
             // The key was never in the file, so its pending value has to be dropped as well, or
             // the save would write it.
             s.SetInt("d", 4);
             s.DeleteKey("d");
         },
         kSeed},
        {"delete all", [](SettingsStore& s) { s.DeleteAll(); }, {}},
        {"delete all then set",
         [](SettingsStore& s) {
             // Position relative to DeleteAll decides: "d" was set before it and must go, "b" is
             // set after it and must stay, now without its seeded value.
             s.SetInt("d", 1);
             s.DeleteAll();
             s.SetString("b", "new");
         },
         {{"b", std::string("new")}}},
        {"set then delete all",
         [](SettingsStore& s) {
             // The second DeleteAll must also discard the 5 set after the first one, although the
             // saved values are already marked for removal.
             s.DeleteAll();
             s.SetInt("a", 5);
             s.DeleteAll();
         },
         {}},
        {"retype every key",
         [](SettingsStore& s) {
             // Each key moves to another type. The old value must not linger under its former
             // type, which ExpectHolds notices through the other two getters.
             s.SetString("a", "now text");
             s.SetFloat("b", -1.25f);
             s.SetInt("c", 3);
         },
         {{"a", std::string("now text")}, {"b", -1.25f}, {"c", 3}}},
    };
    // States are compared over this fixed list of keys, not by listing the store. A scenario that
    // touches a new key must add it here, or a leftover under that key goes unnoticed.
    const std::set<std::string> universe = {"a", "b", "c", "d", "zzz"};
    auto expectState = [&](const SettingsStore& store, const State& expected) {
        for (const auto& key : universe) {
            auto found = expected.find(key);
            if (found == expected.end()) {
                ExpectAbsent(store, key);
            } else {
                ExpectHolds(store, key, found->second);
            }
        }
    };

    for (const auto& scenario : scenarios) {
        SCOPED_TRACE(scenario.name);
        // A folder per scenario keeps one scenario's saved keys out of the next.
        vireo::test::TempDir scenarioDir;
        const auto path = scenarioDir.Path() / "settings.db";
        {
            auto store = OpenOrFail(path);
            ASSERT_TRUE(store);
            for (const auto& [key, value] : kSeed) Put(*store, key, value);
            ASSERT_TRUE(store->Save());
            scenario.act(*store);
            // Checked before the save, so pending changes and the file's contents must already
            // read as one state.
            expectState(*store, scenario.expected);
            ASSERT_TRUE(store->Save());
        }
        auto reopened = OpenOrFail(path);
        ASSERT_TRUE(reopened);
        expectState(*reopened, scenario.expected);
        // A second round on the reopened file: later saves build on the saved state.
        reopened->SetInt("d", 40);
        ASSERT_TRUE(reopened->Save());
        // Closes the store first, so that the next one gets its values from the file.
        reopened.reset();
        auto again = OpenOrFail(path);
        ASSERT_TRUE(again);
        State withD = scenario.expected;
        // After "delete all" this leaves only "d" with 40; after "overwrite" it is "a" 7, "b"
        // "bee", "c" 2.5 and "d" 40.
        withD["d"] = 40;
        expectState(*again, withD);
    }
}

TEST_F(SettingsStoreTest, AnyStringIsJustAKey) {
    // Several entries differ only in ways a careless comparison would miss: letter case, two
    // encodings of the same visible letter, and two keys that agree up to an embedded nul. The
    // lengths 10 and 9 keep the part after that nul.
    const std::vector<std::string> keys = {
        "",
        "disclaimerread",
        "DisclaimerRead",  // keys are case-sensitive
        "ключ",
        "鍵 🔑",
        "e\xcc\x81",  // decomposed é, distinct from the composed one
        "\xc3\xa9",
        "it's",
        "\"quoted\"",
        "'; DROP TABLE settings; --",
        "\"); DELETE FROM settings WHERE (\"1\"=\"1",
        "?1",
        "{0} %s",
        std::string("nul\0inside", 10),
        std::string("nul\0other", 9),
        std::string(5000, 'k'),
    };
    {
        auto store = OpenOrFail(file);
        ASSERT_TRUE(store);
        // The value is the key's index, so keys that merged would show: if case were ignored,
        // "disclaimerread" (1) would read back as 2.
        for (size_t i = 0; i < keys.size(); ++i) store->SetInt(keys[i], static_cast<int>(i));
        ASSERT_TRUE(store->Save());
        // Deleting by a hostile key removes that key only.
        store->DeleteKey("'; DROP TABLE settings; --");
        ASSERT_TRUE(store->Save());
    }
    auto reopened = OpenOrFail(file);
    ASSERT_TRUE(reopened);
    for (size_t i = 0; i < keys.size(); ++i) {
        if (keys[i] == "'; DROP TABLE settings; --") {
            ExpectAbsent(*reopened, keys[i]);
        } else {
            ExpectHolds(*reopened, keys[i], static_cast<int>(i));
        }
    }
}

TEST_F(SettingsStoreTest, CorruptFileIsMovedAsideAndTheStoreStartsEmpty) {
    // apply creates the file at the given path and leaves it damaged; nothing exists there
    // beforehand.
    struct Damage {
        const char* name;
        std::function<void(const std::filesystem::path&)> apply;
    };
    const std::vector<Damage> damages = {
        {"garbage instead of a database",
         [](const std::filesystem::path& f) {
             std::ofstream out(f, std::ios::binary | std::ios::trunc);
             // A fixed formula gives the same bytes on each run, beginning 13, 151, so a failure
             // can be repeated.
             for (int i = 0; i < 3000; ++i) out.put(static_cast<char>((i * 7919 + 13) % 251));
         }},
        {"damaged pages behind a valid header",
         [](const std::filesystem::path& f) {
             {
                 // The inner block closes the store before its file is overwritten, so the store
                 // cannot write over the damage.
                 auto store = OpenOrFail(f);
                 ASSERT_TRUE(store);
                 for (int i = 0; i < 400; ++i) {
                     store->SetString("key" + std::to_string(i), std::string(300, 'v'));
                 }
                 ASSERT_TRUE(store->Save());
             }
             const auto size = std::filesystem::file_size(f);
             // Ensures that the damage replaces existing content. It covers bytes 4096 to 36863,
             // well inside a file of more than 65536 bytes, while the first page with the header
             // stays intact.
             ASSERT_GT(size, 16u * 4096u);
             std::fstream io(f, std::ios::binary | std::ios::in | std::ios::out);
             io.seekp(4096);  // from the second page on
             for (int i = 0; i < 8 * 4096; ++i) io.put(static_cast<char>(0xA5 ^ (i * 31)));
         }},
        {"damaged list of free pages, which reading the values never touches",
         [](const std::filesystem::path& f) {
             {
                 auto store = OpenOrFail(f);
                 ASSERT_TRUE(store);
                 for (int i = 0; i < 400; ++i) {
                     store->SetString("key" + std::to_string(i), std::string(300, 'v'));
                 }
                 // This save has to come before the delete: only values that reached the file
                 // occupy pages that can later become free.
                 ASSERT_TRUE(store->Save());
                 store->DeleteAll();  // the pages go to the free list
                 ASSERT_TRUE(store->Save());
             }
             std::fstream io(f, std::ios::binary | std::ios::in | std::ios::out);
             unsigned char header[100];
             io.read(reinterpret_cast<char*>(header), sizeof header);
             ASSERT_TRUE(io);
             // Reads a big-endian number, as the database header stores them: bytes 0, 0, 1, 2
             // give 258. Widening before the shift keeps a high first byte from overflowing int.
             const auto big = [&](int at) {
                 return std::uint32_t{header[at]} << 24 | std::uint32_t{header[at + 1]} << 16 |
                        std::uint32_t{header[at + 2]} << 8 | std::uint32_t{header[at + 3]};
             };
             // Two bytes, high one first: 16 and 0 give 4096.
             const std::uint32_t pageSize = std::uint32_t{header[16]} << 8 | header[17];
             const std::uint32_t firstFreeTrunk = big(32);
             // Page numbers start at 1, and page 1 holds the header. Zero would mean an empty free
             // list, and the subtraction below would wrap around.
             ASSERT_GT(firstFreeTrunk, 1u);
             // Page n begins at (n - 1) * pageSize, so page 3 of 4096-byte pages starts at byte
             // 8192.
             io.seekp(static_cast<std::streamoff>(firstFreeTrunk - 1) * pageSize);
             for (std::uint32_t i = 0; i < pageSize; ++i) io.put(static_cast<char>(0xFF));
         }},
    };
    for (const auto& damage : damages) {
        SCOPED_TRACE(damage.name);
        vireo::test::TempDir caseDir;
        const auto path = caseDir.Path() / "settings.db";
        damage.apply(path);
        // Taken before opening, because opening moves the damaged file away.
        const std::string damagedBytes = ReadBytes(path);

        // Has to exist before the open, which is when the corruption is logged.
        LogCapture capture;
        auto store = OpenOrFail(path);
        ASSERT_TRUE(store);
        EXPECT_TRUE(capture.Contains(LogLevel::Error, "corrupt"));
        // Tells most in the second case, where "key0" was saved and not deleted before the damage.
        EXPECT_FALSE(store->HasKey("key0"));
        // The suffix is appended to the whole name, giving "settings.db.corrupt". The bytes there
        // must match the damaged file exactly, so nothing that might still be recovered is lost.
        const auto aside = std::filesystem::path(path.string() + ".corrupt");
        ASSERT_TRUE(std::filesystem::exists(aside));
        EXPECT_EQ(ReadBytes(aside), damagedBytes);

        // The fresh file works as a store.
        store->SetInt("after", 1);
        ASSERT_TRUE(store->Save());
        store.reset();
        auto reopened = OpenOrFail(path);
        ASSERT_TRUE(reopened);
        ExpectHolds(*reopened, "after", 1);
    }
}

TEST_F(SettingsStoreTest, UnopenableFileGivesAnErrorNamingIt) {
    vireo::test::TempDir caseDir;
    const auto plainFile = caseDir.Path() / "plain";
    // The temporary stream is destroyed at the end of the statement, so the file is written and
    // closed before it is used.
    std::ofstream(plainFile) << "not a folder";
    const auto folder = caseDir.Path() / "a-folder";
    std::filesystem::create_directories(folder);
    // The file to open, and what the error names: the folder that cannot be made, or the file.
    const std::pair<std::filesystem::path, std::filesystem::path> cases[] = {
        {plainFile / "settings.db", plainFile}, {folder, folder}};
    for (const auto& [path, named] : cases) {
        SCOPED_TRACE(path.string());
        const auto store = SettingsStore::Open(path);
        EXPECT_FALSE(store.ok());
        EXPECT_NE(store.error().find(named.string()), std::string::npos) << store.error();
    }
}

// Writing into a file that is no longer at its path would lose the changes with it, even
// for a process allowed to write anywhere; Save says so instead, and keeps them pending.
TEST_F(SettingsStoreTest, SaveFailsWhenTheFileWasRemovedOrReplacedSinceOpen) {
    const std::pair<const char*, void (*)(const std::filesystem::path&)> cases[] = {
        {"file removed", [](const std::filesystem::path& f) { std::filesystem::remove(f); }},
        {"folder replaced by a file",
         [](const std::filesystem::path& f) {
             // Now a plain file stands where the folder was, so the store's path leads nowhere.
             std::filesystem::remove_all(f.parent_path());
             std::ofstream(f.parent_path()) << "not a folder";
         }},
        {"file replaced by another database",
         [](const std::filesystem::path& f) {
             const auto other = f.parent_path() / "other.db";
             // The temporary store closes at the end of this statement, leaving a valid database
             // to rename. Since a usable file then sits at the path, checking that the path exists
             // would not be enough to detect the swap.
             ASSERT_TRUE(OpenOrFail(other));
             std::filesystem::rename(other, f);
         }},
    };
    for (const auto& [name, change] : cases) {
        SCOPED_TRACE(name);
        vireo::test::TempDir caseDir;
        const auto path = caseDir.Path() / "data" / "settings.db";
        auto store = OpenOrFail(path);
        ASSERT_TRUE(store);
        store->SetInt("before", 1);
        // A first successful save shows that the later failure comes from the change to the file.
        ASSERT_TRUE(store->Save().ok());
        change(path);
        store->SetInt("after", 2);
        const Status saved = store->Save();
        EXPECT_FALSE(saved.ok());
        EXPECT_NE(saved.error().find(path.string()), std::string::npos) << saved.error();
        EXPECT_NE(saved.error().find("removed or replaced"), std::string::npos) << saved.error();
        EXPECT_FALSE(store->Save().ok()) << "the change is still pending";
        // The failed saves must not cost the caller the value in memory either.
        EXPECT_EQ(store->GetInt("after"), 2);
    }
}

TEST_F(SettingsStoreTest, MovedStoreKeepsItsValuesAndFile) {
    auto store = OpenOrFail(file);
    ASSERT_TRUE(store);
    // Left unsaved on purpose, so the move has to carry pending changes along with the open file.
    store->SetInt("moved", 3);
    SettingsStore moved(std::move(*store));
    // Destroys the moved-from store first; that must not close or alter what the new one took
    // over.
    store.reset();
    ExpectHolds(moved, "moved", 3);
    ASSERT_TRUE(moved.Save());
    EXPECT_EQ(moved.File(), file);
}

// Adds nothing to the fixture but a suite name of its own. The facade's store is static state, so
// each test begins by choosing one with Use.
class SettingsFacadeTest : public SettingsStoreTest {};

TEST_F(SettingsFacadeTest, WithoutAStoreCallsUseAnEmptyMemoryStore) {
    Settings::Use(nullptr);
    EXPECT_FALSE(Settings::HasKey("disclaimerread"));
    EXPECT_EQ(Settings::GetInt("disclaimerread"), 0);
    Settings::SetInt("disclaimerread", 1);
    Settings::SetFloat("volume", 0.25f);
    Settings::SetString("name", "Ada");
    EXPECT_EQ(Settings::GetInt("disclaimerread"), 1);
    EXPECT_EQ(Settings::GetFloat("volume"), 0.25f);
    EXPECT_EQ(Settings::GetString("name"), "Ada");
    // "volume" holds a float, so asking for a string gives the fallback: one type per key applies
    // to the memory store too.
    EXPECT_EQ(Settings::GetString("volume", "fallback"), "fallback");
    // Saving succeeds although no file is involved, so callers need no special case for running
    // without a store.
    EXPECT_TRUE(Settings::Save());
    Settings::DeleteKey("name");
    EXPECT_FALSE(Settings::HasKey("name"));
    Settings::DeleteAll();
    EXPECT_FALSE(Settings::HasKey("volume"));
    Settings::SetInt("left over", 1);
    // Passing nullptr again starts over with an empty memory store instead of keeping the old one.
    Settings::Use(nullptr);
    EXPECT_FALSE(Settings::HasKey("left over"));
}

TEST_F(SettingsFacadeTest, CallsGoToTheStoreInUse) {
    {
        auto store = OpenOrFail(file);
        ASSERT_TRUE(store);
        // The facade gets a raw pointer while the unique_ptr keeps ownership, so Use(nullptr) must
        // come before the store is destroyed at the end of the block.
        Settings::Use(store.get());
        Settings::SetInt("disclaimerread", 1);
        Settings::SetString("gone", "x");
        Settings::DeleteKey("gone");
        EXPECT_EQ(store->GetInt("disclaimerread"), 1);
        EXPECT_TRUE(Settings::Save());
        Settings::Use(nullptr);
        // Once detached, the facade no longer sees the value that was just saved to the file.
        EXPECT_FALSE(Settings::HasKey("disclaimerread"));
    }
    auto reopened = OpenOrFail(file);
    ASSERT_TRUE(reopened);
    Settings::Use(reopened.get());
    EXPECT_EQ(Settings::GetInt("disclaimerread"), 1);
    EXPECT_FALSE(Settings::HasKey("gone"));
    Settings::DeleteAll();
    EXPECT_TRUE(Settings::Save());
    // Detaches before reset destroys the store; opening the file again then shows that the
    // deletion itself was saved.
    Settings::Use(nullptr);
    reopened.reset();
    auto emptied = OpenOrFail(file);
    ASSERT_TRUE(emptied);
    ExpectAbsent(*emptied, "disclaimerread");
}

}  // namespace
}  // namespace engine
