// Digests, totals, the speed meter and the progress display.
#include <gtest/gtest.h>

#include <fstream>

#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/text/Culture.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "src/download/DownloadStats.h"
#include "src/download/ObjectDownload.h"
#include "src/download/RuntimeAppUtils.h"
#include "tests/support/TempDir.h"

namespace vireo {
namespace {

// The span borrows the characters of the argument and copies nothing, so it is valid only while
// they live. The literals passed below last for the whole program.
std::span<const std::uint8_t> Bytes(std::string_view s) {
    return {reinterpret_cast<const std::uint8_t*>(s.data()), s.size()};
}

TEST(RuntimeAppUtils, Digests) {
    EXPECT_EQ(RuntimeAppUtils::GetMd5Hash(Bytes("")), "");  // not the digest of no bytes
    EXPECT_EQ(RuntimeAppUtils::GetMd5Hash(Bytes("abc")), "900150983cd24fb0d6963f7d28e17f72");
    EXPECT_EQ(RuntimeAppUtils::GetSHA512Hash(std::string("abc")).substr(0, 16), "ddaf35a193617aba");
    EXPECT_EQ(RuntimeAppUtils::GetSHA512Hash(std::string("abc")).size(), 128u);
    // Non-ASCII characters hash as '?', one per character.
    EXPECT_EQ(RuntimeAppUtils::GetSHA512Hash(std::string("Città")),
              RuntimeAppUtils::GetSHA512Hash(std::string("Citt?")));
    EXPECT_EQ(RuntimeAppUtils::GetMd5HashOfFile("/no/such/file"), "");
    test::TempDir dir;
    // The stream is a temporary that is destroyed at the end of this statement, which flushes and
    // closes the file before the next line hashes it.
    std::ofstream(dir.Path() / "f") << "abc";
    EXPECT_EQ(RuntimeAppUtils::GetMd5HashOfFile((dir.Path() / "f").string()),
              "900150983cd24fb0d6963f7d28e17f72");
}

// A download with a fixed size and a fixed number of received bytes, so the totals can be checked
// without sending a request.
struct FakeDownload final : ObjectDownload {
    FakeDownload(engine::World& w, std::int64_t size, std::int64_t got)
        : ObjectDownload(w, "u", size), got_(got) {}
    std::string Error() const override { return {}; }
    bool Downloaded() const override { return false; }
    std::int64_t DownloadedBytes() const override { return got_; }
    void Dispose(bool) override {}
    void SendRequestInternal() override {}
    std::int64_t got_;
};

// GetUniqueActiveDownloadHandles gets pointers to this type and reads the list through
// GetActiveDownloads. The list is returned by reference, so the handler must outlive the call.
struct Handler {
    std::vector<ObjectDownload*> active;
    const std::vector<ObjectDownload*>& GetActiveDownloads() const { return active; }
};

TEST(RuntimeAppUtils, TotalsStartAtMinusOneAndHandlesAreUnique) {
    engine::World world;
    FakeDownload a(world, 100, 40), b(world, 50, 50);
    EXPECT_EQ(RuntimeAppUtils::GetTotalDownloadSize({}), -1);
    EXPECT_EQ(RuntimeAppUtils::GetDownloaded({}), -1);
    // The sums start at -1 and not at 0, so each total is one less than the plain sum: -1 + 100 +
    // 50 = 149, and -1 + 40 + 50 = 89 below.
    EXPECT_EQ(RuntimeAppUtils::GetTotalDownloadSize({&a, &b}), 149);
    EXPECT_EQ(RuntimeAppUtils::GetDownloaded({&a, &b}), 89);
    // The second handler repeats both downloads in the other order, and null entries and a null
    // handler are mixed in. The result skips the nulls and keeps each download once, in the order
    // first met.
    Handler h1{{&a, nullptr, &b}}, h2{{&b, &a}};
    std::vector<Handler*> handlers{&h1, nullptr, &h2};
    EXPECT_EQ(RuntimeAppUtils::GetUniqueActiveDownloadHandles(handlers),
              (std::vector<ObjectDownload*>{&a, &b}));
}

TEST(RuntimeAppUtils, SpeedAveragesOverTheWindow) {
    engine::World world;
    world.RunFrame(1.0);
    // The meter starts with zero bytes at 1 s on the world clock, and its window is 2 s long.
    RuntimeAppUtils::DownloadSpeed speed(2.f, world.GetTime());
    world.RunFrame(1.0);
    EXPECT_DOUBLE_EQ(speed.GetCurrentSpeed(1000), 1000.0);  // (1000 - 0) / 1 s
    world.RunFrame(1.0);
    EXPECT_DOUBLE_EQ(speed.GetCurrentSpeed(3000), 1500.0);  // oldest was (0, t0): 3000 / 2 s
    world.RunFrame(1.0);
    EXPECT_DOUBLE_EQ(speed.GetCurrentSpeed(4000), 1500.0);  // (4000 - 1000) / 2 s
    // A repeated call at the same moment can give another speed. The call before still measured
    // from the sample at 2 s, while this one measures from 3 s: (4000 - 3000) / 1 s.
    EXPECT_DOUBLE_EQ(speed.GetCurrentSpeed(4000), 1000.0);  // the window now starts at (3000, 3 s)
    // After a reset the earlier 4000 bytes no longer count, so the count may start again from 0.
    speed.Reset();
    EXPECT_DOUBLE_EQ(speed.GetCurrentSpeed(0), 0.0);  // no time since the oldest sample: 0
    world.RunFrame(0.5);
    EXPECT_DOUBLE_EQ(speed.GetCurrentSpeed(500), 1000.0);  // 500 bytes over half a second
}

TEST(DownloadStats, TextsFollowTheCulture) {
    struct Case {
        const char* locale;
        std::int64_t downloaded, total;
        const char* amounts;
        const char* percent;
        float fill;
    };
    // A megabyte is 1048576 bytes here, so 1572864 bytes are 1.50 MB. A total of 0 or -1 gives no
    // usable ratio, so percentage and bar stay at zero, while the amounts are still printed: -1
    // byte rounds to -0.00.
    const Case cases[] = {
        {"en_US.UTF-8", 1572864, 3145728, "1.50/3.00 MB", "50.0%", 0.5f},
        {"it_IT.UTF-8", 1572864, 3145728, "1,50/3,00 MB", "50,0%", 0.5f},
        {"en_US.UTF-8", 1572864, 0, "1.50/0.00 MB", "0.0%", 0.f},
        {"en_US.UTF-8", 5, -1, "0.00/-0.00 MB", "0.0%", 0.f},
    };
    for (const Case& c : cases) {
        // The culture must be set before Reset, which already writes a formatted percentage.
        engine::Culture::SetCurrent(c.locale);
        engine::World world;
        auto* stats = world.CreateObject("Stats")->AddComponent<DownloadStats>();
        auto* amounts = world.CreateObject("Amounts")->AddComponent<engine::Text>();
        auto* percent = world.CreateObject("Percent")->AddComponent<engine::Text>();
        auto* fill = world.CreateObject("Fill")->AddComponent<engine::Image>();
        stats->totalDownloadText = amounts;
        stats->percentageText = percent;
        stats->fillImage = fill;
        stats->Reset(1.f);
        EXPECT_EQ(percent->text, std::string("0") + (c.locale[0] == 'i' ? ",0%" : ".0%"));
        stats->UpdateStats(c.downloaded, c.total);
        EXPECT_EQ(amounts->text, c.amounts) << c.locale;
        EXPECT_EQ(percent->text, c.percent) << c.locale;
        EXPECT_FLOAT_EQ(fill->fillAmount, c.fill);
        stats->Hide();
        // Hiding switches off the game object that carries the text.
        EXPECT_FALSE(amounts->GetGameObject().ActiveSelf());
    }
}

}  // namespace
}  // namespace vireo
