// Manifests made to hurt the reader: counts and lengths that lie, cut files, repeated and
// unknown records. Each fails cleanly, keeps nothing, names the place and allocates little.
#include <gtest/gtest.h>

#include <cstring>
#include <random>

#include "src/catalogue/AppManifestInfo.h"
#include "tests/src/catalogue/AllocationWatch.h"
#include "tests/src/catalogue/CatalogueSamples.h"

namespace vireo {
namespace {

using Manifest = AppManifestInfo::ApplicationManifest;
using test::Bytes;
using test::Concat;
using test::Int32;
// Leaves room for error texts and small records, yet lies far below what reserving for a false
// count would take: 0x7fffffff elements of a single byte are already 2 GiB.
constexpr std::size_t kSmallAllocation = 64 * 1024;

// One category "C" with one item whose record is `record` (everything after the item's
// first five strings).
Bytes ItemFile(const Bytes& afterStrings) {
    return Concat({Int32(1), {0x01, 'C'}, Int32(1), Bytes(5, 0), afterStrings});
}

// The part of an empty item record after its five strings, with one count replaced.
Bytes EmptyItemTail(int countIndex, std::int32_t count) {
    // countIndex selects the list that gets the false count: 0 positions, 1 opening times, 2 tags,
    // 3 resources. The other three stay at 0, so the reader passes them and stops at the chosen
    // one. The 14 zero bytes between are the thirteen links and the password.
    Bytes gps = Int32(countIndex == 0 ? count : 0);
    Bytes open = Int32(countIndex == 1 ? count : 0);
    Bytes tags = Int32(countIndex == 2 ? count : 0);
    Bytes resources = Int32(countIndex == 3 ? count : 0);
    return Concat({gps, open, Bytes(14, 0), Int32(0), {0x00}, tags, resources});
}

TEST(ManifestHostile, CountsThatLieFailAsFormatErrorsBeforeAnyLargeAllocation) {
    struct Case {
        const char* what;
        Bytes file;
        const char* field;
    };
    const std::int32_t huge = 0x7fffffff;
    // A count is checked against the bytes that are left, not only for its sign. In the third case
    // three categories are announced, and each needs at least five bytes, one for the name's
    // length and four for the item count. That makes 15, but only 6 follow, so the read fails at
    // the count itself.
    const Case cases[] = {
        {"negative category count", Int32(-1), "categoryCount"},
        {"huge category count", Int32(huge), "categoryCount"},
        {"category count beyond the bytes", Concat({Int32(3), {0x01, 'C'}, Int32(0)}),
         "categoryCount"},
        {"negative item count", Concat({Int32(1), {0x01, 'C'}, Int32(-5)}), "itemCount"},
        {"huge item count", Concat({Int32(1), {0x01, 'C'}, Int32(huge), Bytes(100, 0)}),
         "itemCount"},
        {"huge position count", ItemFile(EmptyItemTail(0, huge)), "gpsCount"},
        {"negative position count", ItemFile(EmptyItemTail(0, -1)), "gpsCount"},
        {"huge opening-times count", ItemFile(EmptyItemTail(1, huge)), "openTimesCount"},
        {"huge tag count", ItemFile(EmptyItemTail(2, huge)), "tagCount"},
        {"negative resource count", ItemFile(EmptyItemTail(3, std::numeric_limits<int>::min())),
         "resourceCount"},
        {"huge resource count", ItemFile(EmptyItemTail(3, huge)), "resourceCount"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The watch starts after the case's bytes are built, so they do not count. The checks
        // before Largest() do count, along with the read.
        test::AllocationWatch watch;
        auto read = Manifest::ReadFromBytes(c.file);
        EXPECT_EQ(read.status, ManifestReadStatus::FormatError) << read.error;
        EXPECT_TRUE(read.categories.empty());
        EXPECT_NE(read.error.find(c.field), std::string::npos) << read.error;
        EXPECT_LT(watch.Largest(), kSmallAllocation);
    }
}

TEST(ManifestHostile, MalformedStringLengthsFail) {
    struct Case {
        const char* what;
        Bytes name;  // the second category's name and what follows
        ManifestReadStatus status;
    };
    // Gives the reader bytes to go on with, so that a bad length fails for its value and not
    // because the input ran out.
    const Bytes filler(16, 'x');
    // Five length bytes carry 35 bits, but the value must fit a signed 32-bit integer. A last byte
    // of 0f gives 2^32-1, which is -1 when signed, and 08 gives 2^31; both are format errors. 07
    // gives 2^31-1, a valid length, so that case fails only because the bytes run out. The last
    // two cases are exactly four bytes long, the least that lets the category count pass.
    const Case cases[] = {
        {"six length bytes", Concat({{0x80, 0x80, 0x80, 0x80, 0x80, 0x01}, filler}),
         ManifestReadStatus::FormatError},
        {"negative length", Concat({{0xff, 0xff, 0xff, 0xff, 0x0f}, filler}),
         ManifestReadStatus::FormatError},
        {"length 2^31", Concat({{0x80, 0x80, 0x80, 0x80, 0x08}, filler}),
         ManifestReadStatus::FormatError},
        {"largest length, few bytes", Concat({{0xff, 0xff, 0xff, 0xff, 0x07}, filler}),
         ManifestReadStatus::EndOfStream},
        {"length cut short", {0x80, 0x80, 0x80, 0x80}, ManifestReadStatus::EndOfStream},
        {"length past the end", {0x10, 'a', 'b', 'c'}, ManifestReadStatus::EndOfStream},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        test::AllocationWatch watch;
        // Two categories need ten bytes: "A" with no items, then the name under test.
        auto read = Manifest::ReadFromBytes(Concat({Int32(2), {0x01, 'A'}, Int32(0), c.name}));
        EXPECT_EQ(read.status, c.status) << read.error;
        EXPECT_TRUE(read.categories.empty());
        // Positions in errors count from 0, so category 1 is the second one; the first was read
        // without trouble and must still be dropped.
        EXPECT_NE(read.error.find("category 1, field name"), std::string::npos) << read.error;
        EXPECT_LT(watch.Largest(), kSmallAllocation);
    }
}

TEST(ManifestHostile, EveryTruncationOfASmallFileFailsAndKeepsNothing) {
    const Bytes whole = Manifest::WriteToBytes(test::SmallCatalogue(), false);
    // The uncut file must read well, or the failures below would prove nothing about the cuts.
    ASSERT_TRUE(Manifest::ReadFromBytes(whole));
    for (std::size_t keep = 0; keep < whole.size(); ++keep) {
        SCOPED_TRACE(keep);
        test::AllocationWatch watch;
        auto read = Manifest::ReadFromBytes(std::span(whole.data(), keep));
        // Both statuses are right, depending on the cut: it may fall inside a field, or leave
        // fewer bytes than an earlier count calls for, which is a format error.
        EXPECT_TRUE(read.status == ManifestReadStatus::EndOfStream ||
                    read.status == ManifestReadStatus::FormatError)
            << read.error;
        EXPECT_TRUE(read.categories.empty());
        EXPECT_FALSE(read.error.empty());
        EXPECT_LT(watch.Largest(), kSmallAllocation);
    }
}

TEST(ManifestHostile, ErrorsNameTheOffsetTheRecordAndTheField) {
    // The cut removes 60 bytes. The "Bare" item takes the last 44: 9 for its name and four empty
    // strings, and 35 for the rest. The other 16 come from the end of the "Lamp_Copertina" record,
    // namely its eight-byte size and the last eight characters of its hash. A change to either
    // item in SmallCatalogue can move the cut out of that record.
    Bytes whole = Manifest::WriteToBytes(test::SmallCatalogue(), false);
    // Cut inside the second resource of the first item.
    const auto read = Manifest::ReadFromBytes(std::span(whole.data(), whole.size() - 60));
    EXPECT_EQ(read.status, ManifestReadStatus::EndOfStream);
    EXPECT_NE(read.error.find("category 0, item 0, resource 1, field"), std::string::npos)
        << read.error;
    // rfind with position 0 can match only at the start, so this checks that the message begins
    // with the text.
    EXPECT_EQ(read.error.rfind("end of stream at byte ", 0), 0u) << read.error;
}

TEST(ManifestHostile, ARepeatedResourceNameFailsTheRead) {
    for (int extra : {0, 30}) {  // a small registry and one past the sorted-index size
        SCOPED_TRACE(extra);
        Bytes block = Int32(2 + extra);
        // Appends a plain resource with an empty URL, an empty hash and size 0. The name's length
        // is written as a single byte, which is valid only for names under 128 bytes.
        auto record = [&](const std::string& name) {
            const Bytes r = Concat({{static_cast<std::uint8_t>(name.size())},
                                    Bytes(name.begin(), name.end()),
                                    Int32(0),
                                    {0x00},
                                    {0x00},
                                    Bytes(8, 0)});
            block.insert(block.end(), r.begin(), r.end());
        };
        // The two equal names stand first and last, so with 30 others between them a check of
        // neighbouring records alone would not find the repeat.
        record("dup");
        for (int i = 0; i < extra; ++i) record("r" + std::to_string(i));
        record("dup");
        // Same layout as EmptyItemTail, except that the resource count comes from the block, which
        // starts with its own.
        const Bytes tail =
            Concat({Int32(0), Int32(0), Bytes(14, 0), Int32(0), {0x00}, Int32(0), block});
        auto read = Manifest::ReadFromBytes(ItemFile(tail));
        EXPECT_EQ(read.status, ManifestReadStatus::FormatError);
        EXPECT_NE(read.error.find("\"dup\" appears twice"), std::string::npos) << read.error;
        EXPECT_TRUE(read.categories.empty());
    }
}

TEST(ManifestHostile, AResourceOfUnknownTypeIsSkippedAfterItsType) {
    // The unknown record counts as one of the two but ends after its type. If the reader went on
    // to take a URL, hash and size for it, it would consume the bytes of "y" and lose its place.
    const Bytes block = Concat({Int32(2),  //
                                {0x01, 'x'},
                                Int32(2),  // unknown: nothing follows
                                {0x01, 'y'},
                                Int32(0),
                                {0x01, 'u'},
                                {0x01, 'h'},
                                Bytes(8, 0)});
    const Bytes tail =
        Concat({Int32(0), Int32(0), Bytes(14, 0), Int32(0), {0x00}, Int32(0), block});
    auto read = Manifest::ReadFromBytes(ItemFile(tail));
    ASSERT_TRUE(read) << read.error;
    const auto& registry = read.categories[0]->items[0]->resourceHandler;
    // The skipped record leaves no entry, so the registry may hold fewer resources than the count
    // in the file.
    ASSERT_EQ(registry.Count(), 1u);
    EXPECT_EQ(registry.Entries()[0].name, "y");
    EXPECT_EQ(registry.Find("y")->Url, "u");
}

TEST(ManifestHostile, RandomDamageNeverCrashesAndNeverKeepsAPartialCatalogue) {
    const Bytes whole = Manifest::WriteToBytes(test::GenerateCatalogue(2, 2, 6), false);
    // A fixed seed repeats the same damage on each run, so a failing round can be reproduced.
    std::mt19937 rng(1234);
    std::uniform_int_distribution<std::size_t> at(0, whole.size() - 1);
    std::uniform_int_distribution<int> byte(0, 255);
    for (int round = 0; round < 3000; ++round) {
        Bytes damaged = whole;
        // Changes one to four bytes: round 0 changes one, round 3 changes four, and round 4 starts
        // again at one.
        for (int n = 1 + round % 4; n > 0; --n)
            damaged[at(rng)] = static_cast<std::uint8_t>(byte(rng));
        auto read = Manifest::ReadFromBytes(damaged);
        // A read may still succeed, for instance when the damage only alters a letter in a text,
        // so success is accepted here. The rule applies to failed reads: they return no categories
        // and give a reason.
        if (!read) {
            EXPECT_TRUE(read.categories.empty());
            EXPECT_FALSE(read.error.empty());
        }
    }
}

}  // namespace
}  // namespace vireo
