// Target databases: what is written reads back the same; every count is checked against the
// bytes left and the two files against each other; targets are built from pictures, and weak
// pictures are named.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "arsdk/camera/SyntheticCamera.h"
#include "arsdk/targets/TargetBuilder.h"
#include "arsdk/targets/TargetDatabase.h"
#include "engine/content/Texture.h"
#include "tests/support/TempDir.h"

namespace arsdk {
namespace {

// The pictures of a synthetic scene: a rich one and a weak one.
std::vector<SyntheticPicture> Pictures() {
    // Both pictures use pattern 4, so it is the "detail" setting that makes the second one weak.
    // The list is returned by value and outlives the camera, which ends with this function.
    auto camera = SyntheticCamera::FromJson(R"({"pictures": [
        {"name": "rich", "width": 0.3, "pattern": 4, "aspect": 0.6},
        {"name": "weak", "width": 0.2, "pattern": 4, "detail": "weak"}]})");
    EXPECT_TRUE(camera) << camera.error();
    return camera ? (*camera)->Pictures() : std::vector<SyntheticPicture>{};
}

// A small database by hand: one target with two features.
TargetDatabase Small() {
    // The grey picture is 4 x 2, so it needs exactly eight bytes.
    ImageTargetData t{"cover", 0.2f, 0.1f, 4, 2, {1, 2, 3, 4, 5, 6, 7, 8}, {}};
    // Feature b sits at x = 3 and feature a at y = 1, the largest places allowed in a 4 x 2
    // picture. The good data thus also tests the edge of the range check.
    TargetFeature a{0.5f, 1.f, 0, {}}, b{3.f, 0.f, 5, {}};
    a.descriptor.fill(0xA5);
    // The empty braces above leave the rest of b's descriptor at zero. A value in the last byte
    // alone shows up a descriptor that was cut short.
    b.descriptor[31] = 7;
    t.features = {a, b};
    return {"shop", {t}};
}

// Floats are compared exactly, since a database must come back without loss.
void ExpectSame(const ImageTargetData& a, const ImageTargetData& b) {
    EXPECT_EQ(a.name, b.name);
    EXPECT_EQ(a.width, b.width);
    EXPECT_EQ(a.height, b.height);
    EXPECT_EQ(a.greyWidth, b.greyWidth);
    EXPECT_EQ(a.greyHeight, b.greyHeight);
    EXPECT_EQ(a.grey, b.grey);
    // The sizes must match before the loop, which indexes both lists with one counter. A failure
    // here leaves only this helper, and the calling test goes on.
    ASSERT_EQ(a.features.size(), b.features.size());
    for (std::size_t i = 0; i < a.features.size(); ++i) {
        EXPECT_EQ(a.features[i].x, b.features[i].x);
        EXPECT_EQ(a.features[i].y, b.features[i].y);
        EXPECT_EQ(a.features[i].view, b.features[i].view);
        EXPECT_EQ(a.features[i].descriptor, b.features[i].descriptor);
    }
}

TEST(TargetDatabase, ReadsBackWhatItWrote) {
    vireo::test::TempDir dir;
    std::vector<ImageTargetData> built;
    for (const SyntheticPicture& p : Pictures()) {
        auto t = BuildImageTarget(p.rgba.data(), p.pixelWidth, p.pixelHeight, p.width, p.name);
        ASSERT_TRUE(t) << t.error();
        built.push_back(std::move(t).value());
    }
    ASSERT_EQ(built.size(), 2u);
    EXPECT_EQ(built[0].greyWidth, kTargetGreySide);
    // The height is 0.6 of the width, so 288 rows go with 480 columns. The picture keeps its
    // proportions when it is scaled to the grey size.
    EXPECT_EQ(built[0].greyHeight, 288);
    EXPECT_FLOAT_EQ(built[0].height, 0.3f * 0.6f);
    const TargetDatabase db{"catalogue", built};
    ASSERT_TRUE(WriteTargetDatabase(db, dir.Path()));
    // Either file of the pair may be named, and the reader finds the other one beside it.
    for (const char* file : {"catalogue.xml", "catalogue.dat"}) {
        auto read = ReadTargetDatabase(dir.Path() / file);
        ASSERT_TRUE(read) << read.error();
        EXPECT_EQ(read->name, "catalogue");
        ASSERT_EQ(read->targets.size(), 2u);
        for (int i = 0; i < 2; ++i) ExpectSame(read->targets[i], built[i]);
    }
    // A database name becomes a file name, so one that climbs out of the directory is refused.
    EXPECT_FALSE(WriteTargetDatabase({"../out", built}, dir.Path()));
}

TEST(TargetDatabase, ChecksEveryCountAgainstTheBytesLeft) {
    const std::vector<std::uint8_t> good = EncodeTargetData(Small().targets);
    ASSERT_TRUE(DecodeTargetData(good));
    // Layout: magic 4, version 4, count 4, name length 4 + 5, sizes 8, grey size 8, grey 8,
    // feature count 4, then 41 bytes a feature.
    const auto patched = [&good](std::size_t at, std::uint32_t value) {
        // Each case starts from a fresh copy of the good bytes, so exactly one field is wrong at a
        // time. The offset must leave four bytes to overwrite.
        std::vector<std::uint8_t> bytes = good;
        std::memcpy(bytes.data() + at, &value, 4);
        return bytes;
    };
    struct Case {
        const char* what;
        std::vector<std::uint8_t> bytes;
        const char* error;
    };
    // By the layout above, the name length is at 12, the printed size at 21, the grey size at 29,
    // the feature count at 45 and the first feature at 49. Two features take 82 bytes. A count of
    // 3 would need 123, and dropping the last byte leaves 81, so both give the same error. The
    // printed size is patched to a float that is not a number.
    const std::vector<Case> cases = {
        {"empty", {}, "not a target data file"},
        {"version", patched(4, 2), "target data version 2 (this program reads 1)"},
        {"target count", patched(8, 0x10000000), "target count larger than the data"},
        {"name length", patched(12, 1000), "target 1: bad name length"},
        {"printed size", patched(21, 0xFFFFFFFF), "target 1: bad printed size"},
        {"grey size", patched(29, 4000), "target 1: bad grey picture size"},
        {"feature count", patched(45, 3), "target 1: feature count larger than the data"},
        {"feature place", patched(49, 0x42C80000),
         "target 1: a feature outside the picture"},  // x = 100
        {"truncated", std::vector<std::uint8_t>(good.begin(), good.end() - 1),
         "target 1: feature count larger than the data"},
    };
    for (const Case& c : cases) {
        auto read = DecodeTargetData(c.bytes);
        ASSERT_FALSE(read) << c.what;
        EXPECT_EQ(read.error(), c.error) << c.what;
    }
    // Data that decodes well but goes on afterwards is refused too, so the targets must use up
    // every byte.
    std::vector<std::uint8_t> longer = good;
    longer.push_back(0);
    EXPECT_EQ(DecodeTargetData(longer).error(), "bytes after the last target");
}

TEST(TargetDatabase, TheTwoFilesMustAgree) {
    vireo::test::TempDir dir;
    const TargetDatabase db = Small();
    ASSERT_TRUE(WriteTargetDatabase(db, dir.Path()));
    const auto xml = dir.Path() / "shop.xml";
    // This text stays unchanged. Each edit below works on a copy, so the second one does not carry
    // the first.
    std::string text = EncodeTargetSummary(db);
    // The 12 characters replaced are the whole of features="2". The summary then claims three
    // features while the data file still holds two. Opening the stream empties the old file, and
    // the temporary closes it before the read.
    std::ofstream(xml) << std::string(text).replace(text.find("features=\"2\""), 12,
                                                    "features=\"3\"");
    EXPECT_EQ(ReadTargetDatabase(xml).error(), xml.string() + " and " +
                                                   (dir.Path() / "shop.dat").string() +
                                                   " differ on target 1 (cover)");
    // The x lands in front of the first number, so the size no longer parses.
    std::ofstream(xml) << std::string(text).replace(text.find("size=\""), 6, "size=\"x");
    EXPECT_EQ(
        ReadTargetDatabase(xml).error(),
        xml.string() +
            ": target 1: needs a name, size=\"W H\" in metres, features=\"N\" and grey=\"WxH\"");
    std::filesystem::remove(dir.Path() / "shop.dat");
    // The summary is still the broken one from the step above, yet the error names the missing
    // data file. The reader therefore has to notice that before it complains about the summary.
    EXPECT_EQ(ReadTargetDatabase(xml).error(),
              "no target database file " + (dir.Path() / "shop.dat").string());
}

TEST(ImageTargets, AreBuiltFromTexturesAndWeakPicturesAreNamed) {
    const std::vector<SyntheticPicture> pictures = Pictures();
    ASSERT_EQ(pictures.size(), 2u);
    const SyntheticPicture& rich = pictures[0];
    const engine::Texture texture("rich", rich.pixelWidth, rich.pixelHeight, rich.rgba);
    auto target = CreateImageTarget(texture, 0.3f, "rich");
    ASSERT_TRUE(target) << target.error();
    EXPECT_TRUE(TargetWarnings(*target).empty());
    // Straight-on and tilted views both contribute, every feature inside the picture.
    std::vector<int> perView(10, 0);  // straight on, 8 tilted, straight on at half size
    for (const TargetFeature& f : target->features) {
        // A fatal check, because the view is the index into perView on the next line.
        ASSERT_LT(f.view, perView.size());
        ++perView[f.view];
        // Feature places are in pixels of the grey picture, so the last valid column is greyWidth
        // - 1.
        EXPECT_TRUE(f.x >= 0 && f.y >= 0 && f.x <= target->greyWidth - 1 &&
                    f.y <= target->greyHeight - 1);
    }
    for (std::size_t v = 0; v < perView.size(); ++v) EXPECT_GT(perView[v], 50) << "view " << v;

    const SyntheticPicture& weak = pictures[1];
    auto poor = BuildImageTarget(weak.rgba.data(), weak.pixelWidth, weak.pixelHeight, 0.2f, "weak");
    // A weak picture still builds. Little detail is a warning for the caller to show, not an
    // error.
    ASSERT_TRUE(poor);
    const auto warnings = TargetWarnings(*poor);
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_NE(warnings[0].find("features: the picture has little detail"), std::string::npos)
        << warnings[0];

    EXPECT_EQ(CreateImageTarget(engine::Texture("empty", 4, 4, {}), 0.1f, "empty").error(),
              "target empty: the texture has no pixels to read");
    // The message says "flat" although the texture is called "rich", so errors use the name given
    // for the target.
    EXPECT_EQ(CreateImageTarget(texture, 0.f, "flat").error(),
              "target flat: the printed width must be above 0 metres");
}

}  // namespace
}  // namespace arsdk
