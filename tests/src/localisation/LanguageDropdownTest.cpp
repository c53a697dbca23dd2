// The language drop-down: eased opening and closing of its height on real time, and a
// second request during an animation that reverses from the current height.
#include "src/localisation/LanguageDropdown.h"

#include "engine/ui/RectTransform.h"
#include "tests/src/localisation/LocalisedScene.h"

namespace vireo {
namespace {

// With a target of 300, a time of 1 s and the linear curve, each frame of 0.1 s moves the height
// by 30. The tests derive their numbers from that.
struct LanguageDropdownTest : test::LocalisedScene {
    LanguageDropdown* dropdown = nullptr;
    engine::RectTransform* rect = nullptr;
    LanguageDropdownTest() {
        auto roots = Load(R"({"objects": [{"name": "Languages", "components": [
            {"type": "RectTransform", "fields": {"sizeDelta": [200, 0]}},
            {"type": "LanguageDropdown", "fields": {"targetHeight": 300, "animationTime": 1.0,
                                                    "animationType": 0}}]}]})");
        // If loading fails, both pointers stay null. That is why each test that uses the drop-down
        // asserts it first: Height reads the rectangle without a check.
        if (roots.empty()) return;
        dropdown = roots[0]->GetComponent<LanguageDropdown>();
        rect = roots[0]->GetComponent<engine::RectTransform>();
    }
    float Height() const { return rect->sizeDelta.y; }
};

TEST_F(LanguageDropdownTest, OpensAndClosesOverTheAnimationTime) {
    ASSERT_NE(dropdown, nullptr);
    dropdown->Toggle();
    EXPECT_TRUE(dropdown->IsOpen());
    // Toggle changes the reported state at once, but the height moves only when frames run.
    EXPECT_FLOAT_EQ(Height(), 0.f);
    world.RunFrames(5, 0.1);
    EXPECT_NEAR(Height(), 150.f, 1e-3f);  // linear: half-way after half the time
    // Eleven frames make 1.1 s, a little more than the animation needs, so rounding in the sum of
    // 0.1 steps cannot leave it unfinished. The height must stop at 300 and not run past it.
    world.RunFrames(6, 0.1);
    EXPECT_FLOAT_EQ(Height(), 300.f);
    EXPECT_FLOAT_EQ(rect->sizeDelta.x, 200.f);

    dropdown->Toggle();
    EXPECT_FALSE(dropdown->IsOpen());
    world.RunFrames(11, 0.1);
    EXPECT_FLOAT_EQ(Height(), 0.f);
}

TEST_F(LanguageDropdownTest, SecondPressReversesFromTheCurrentHeight) {
    ASSERT_NE(dropdown, nullptr);
    dropdown->Open();
    world.RunFrames(4, 0.1);
    const float mid = Height();
    EXPECT_NEAR(mid, 120.f, 1e-3f);
    dropdown->Toggle();  // closes: from `mid` down to 0 over the whole animation time
    EXPECT_FALSE(dropdown->IsOpen());
    EXPECT_FLOAT_EQ(Height(), mid);
    // The way back takes the full second even from 120, so after 0.5 s the height is 60. At the
    // opening speed it would have reached 0 by now.
    world.RunFrames(5, 0.1);
    EXPECT_NEAR(Height(), mid / 2.f, 1e-3f);
    dropdown->Open();
    world.RunFrames(11, 0.1);
    EXPECT_FLOAT_EQ(Height(), 300.f);
    EXPECT_TRUE(dropdown->IsOpen());
}

TEST_F(LanguageDropdownTest, TimeScaleDoesNotSlowIt) {
    ASSERT_NE(dropdown, nullptr);
    // A scale of 0 stops scaled time altogether, so the height can reach 300 only if the animation
    // runs on unscaled time.
    world.GetTime().SetTimeScale(0.f);
    dropdown->Open();
    world.RunFrames(11, 0.1);
    EXPECT_FLOAT_EQ(Height(), 300.f);
}

TEST_F(LanguageDropdownTest, WithoutRectangleOrWithBadCurveItStillBehaves) {
    auto roots = Load(R"({"objects": [{"name": "Bare", "components": [
        {"type": "LanguageDropdown", "fields": {"animationType": 999}}]}]})");
    ASSERT_EQ(roots.size(), 1u);
    // The bad curve is reported during loading, before anything asks for an animation.
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "easing type 999 is no curve"));
    auto* bare = roots[0]->GetComponent<LanguageDropdown>();
    bare->Toggle();
    // With nothing to animate, the request is dropped and the state stays closed.
    EXPECT_FALSE(bare->IsOpen());
    EXPECT_TRUE(log.Contains(engine::LogLevel::Warning, "no rectangle to animate"));
}

}  // namespace
}  // namespace vireo
