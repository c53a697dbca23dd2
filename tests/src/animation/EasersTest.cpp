// The typed easers frame by frame on a world's clocks: exact ends, delays, the two time bases,
// forcing, restarting, angles and per-component blending.
#include <gtest/gtest.h>

#include <cstdint>
#include <stdexcept>
#include <vector>

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include "engine/core/World.h"
#include "src/animation/EaseCore.h"
#include "src/animation/Easers.h"

namespace vireo {
namespace {

constexpr double kFrame = 0.125;  // exact in binary, so elapsed times are exact

enum class Clock { Unscaled, Scaled };

// Both queries must return the same type for the conditional to compile. The scaled one also
// advances the easer by a frame time, so tests that loop over both clocks query once per frame.
template <class E>
auto Query(E& easer, Clock clock) {
    return clock == Clock::Unscaled ? easer.GetUnscaledTimeValue() : easer.GetScaledTimeValue();
}

class EaserTest : public ::testing::Test {
protected:
    // After this frame the world's time is 0.125 and not 0, which the start times expected below
    // include.
    EaserTest() { world.RunFrame(kFrame); }  // the clocks are running, as in any routine
    void Frame() { world.RunFrame(kFrame); }

    engine::World world;
    // Refers into `world`, so it must be declared after it.
    const engine::Time& time = world.GetTime();
};

// Start and end values of each easer type.
template <class E>
struct Ends;
// The general template has no body, so an easer type added to the list below without its own
// specialization does not compile.
template <>
struct Ends<FloatEaser> {
    static float Start() { return 2.f; }
    static float End() { return -6.f; }
};
template <>
struct Ends<Vector2Easer> {
    static glm::vec2 Start() { return {1.f, 2.f}; }
    static glm::vec2 End() { return {-3.f, 5.f}; }
};
template <>
struct Ends<Vector3Easer> {
    // Components both rise and fall, so an easer that mixed up its components or the sign of a
    // range would show.
    static glm::vec3 Start() { return {1.f, 2.f, 3.f}; }
    static glm::vec3 End() { return {4.f, -5.f, 6.f}; }
};
template <>
struct Ends<ColorEaser> {
    static Color Start() { return {0.1f, 0.2f, 0.3f, 1.f}; }
    static Color End() { return {0.9f, 0.5f, 0.f, 0.25f}; }
};

template <class E>
class EveryEaserTest : public EaserTest {};
using EaserTypes = ::testing::Types<FloatEaser, Vector2Easer, Vector3Easer, ColorEaser>;
TYPED_TEST_SUITE(EveryEaserTest, EaserTypes);

TYPED_TEST(EveryEaserTest, ReachesItsEndValueExactlyOnTheFrameItReportsFinished) {
    using E = TypeParam;
    const auto start = Ends<E>::Start();
    const auto end = Ends<E>::End();
    struct Case {
        float duration;
        int queries;  // the first at elapsed 0, then one per frame of 0.125 s
    };
    for (Clock clock : {Clock::Unscaled, Clock::Scaled}) {
        // With 0.125 s per frame, a duration of 1 s is sampled at 0, 0.125 and so on up to 1,
        // which makes 9 queries. For 0.3 s the samples are 0, 0.125, 0.25 and 0.375: the fourth is
        // the first at or past the end.
        for (Case c : {Case{1.f, 9}, Case{0.3f, 4}}) {
            SCOPED_TRACE(testing::Message()
                         << "scaled=" << (clock == Clock::Scaled) << " duration=" << c.duration);
            E easer(EaseType::BackEaseOut, this->time);  // overshoots the end before settling
            easer.Start(start, end, c.duration);
            std::vector<decltype(Query(easer, clock))> values;
            do {
                // The query comes before the frame step, so the first value is taken at elapsed 0.
                // The limit of 100 values ends the loop if the easer never reports that it has
                // finished.
                values.push_back(Query(easer, clock));
                if (!easer.Finished()) {
                    EXPECT_FALSE(values.back() == end) << "at query " << values.size();
                }
                this->Frame();
            } while (!easer.Finished() && values.size() < 100);
            ASSERT_EQ(static_cast<int>(values.size()), c.queries);
            EXPECT_TRUE(values.front() == start);
            EXPECT_TRUE(values.back() == end);
            // Reaching the end by itself clears the started state. ForceFinished leaves that state
            // as it was.
            EXPECT_FALSE(easer.AnimationStarted());
            EXPECT_EQ(easer.NormalizedElapsedTime(), 1.f);
            // Later queries keep the end value.
            EXPECT_TRUE(Query(easer, clock) == end);
        }
    }
}

TEST_F(EaserTest, TheDelayHoldsTheStartValue) {
    for (Clock clock : {Clock::Unscaled, Clock::Scaled}) {
        SCOPED_TRACE(clock == Clock::Scaled ? "scaled" : "unscaled");
        FloatEaser easer(EaseType::Linear, time);
        // Elapsed time starts at minus the delay, here -0.5. The animation counts as started only
        // once elapsed time is above 0, so the five queries up to and including 0 all give the
        // start value.
        easer.Start(0.f, 8.f, 1.f, 0.5f);
        EXPECT_EQ(easer.Delay(), 0.5f);
        EXPECT_EQ(easer.AnimationDuration(), 1.f);
        for (int i = 0; i <= 4; ++i) {  // elapsed -0.5 ... 0
            EXPECT_EQ(Query(easer, clock), 0.f) << i;
            EXPECT_EQ(easer.NormalizedElapsedTime(), 0.f);
            EXPECT_FALSE(easer.AnimationStarted());
            EXPECT_EQ(easer.ElapsedTime(), 0.f);  // never negative
            Frame();
        }
        // One frame past the delay: 0.125 of the way from 0 to 8.
        EXPECT_EQ(Query(easer, clock), 1.f);
        EXPECT_TRUE(easer.AnimationStarted());
        EXPECT_EQ(easer.NormalizedElapsedTime(), 0.125f);
        EXPECT_EQ(easer.ElapsedTime(), 0.125f);
        int frames = 0;
        while (!easer.Finished()) {
            Frame();
            ++frames;
            // An easer notices its end only when it is queried, so without this call the loop
            // would not stop.
            Query(easer, clock);
        }
        EXPECT_EQ(frames, 7);  // elapsed 1.0, 1.5 s after the start
    }
}

TEST_F(EaserTest, StartRecordsTheRealTimeClock) {
    world.RunFrames(3, kFrame);
    FloatEaser easer(EaseType::Linear, time);
    easer.Start(0.f, 1.f, 1.f);
    // The fixture's own frame and the three here make 4 * 0.125 s.
    EXPECT_EQ(easer.StartTime(), 0.5);
    EXPECT_EQ(easer.EasingMethodType(), EaseType::Linear);
}

TEST_F(EaserTest, ATimeScaleOfZeroStopsOnlyScaledEasers) {
    FloatEaser scaled(EaseType::Linear, time);
    FloatEaser unscaled(EaseType::Linear, time);
    scaled.Start(0.f, 8.f, 1.f);
    unscaled.Start(0.f, 8.f, 1.f);
    EXPECT_EQ(scaled.GetScaledTimeValue(), 0.f);
    EXPECT_EQ(unscaled.GetUnscaledTimeValue(), 0.f);
    Frame();
    Frame();
    // Each scaled query adds one frame time: it is meant to be made once per frame.
    EXPECT_EQ(scaled.GetScaledTimeValue(), 1.f);
    // Two frames passed between the queries. The unscaled easer reads the clock and sees both,
    // 0.25 * 8 = 2, while the scaled one has added a single frame time, 0.125 * 8 = 1.
    EXPECT_EQ(unscaled.GetUnscaledTimeValue(), 2.f);

    world.GetTime().SetTimeScale(0.f);
    // Twenty frames are 2.5 s of real time, well past the 1 s duration. The unscaled easer is
    // queried too, so that it can finish.
    for (int i = 0; i < 20; ++i) {
        Frame();
        EXPECT_EQ(scaled.GetScaledTimeValue(), 1.f);
        unscaled.GetUnscaledTimeValue();
    }
    EXPECT_FALSE(scaled.Finished());
    EXPECT_TRUE(scaled.AnimationStarted());
    EXPECT_TRUE(unscaled.Finished());

    world.GetTime().SetTimeScale(0.5f);  // half speed: 0.0625 per frame
    Frame();
    // 0.125 s from before the pause plus 0.0625 s now is 0.1875 s, and 0.1875 * 8 = 1.5.
    EXPECT_EQ(scaled.GetScaledTimeValue(), 1.5f);
}

TEST_F(EaserTest, TheScaledClockFollowsTheTimeScale) {
    world.GetTime().SetTimeScale(2.f);
    // Start follows a frame already run at the new scale, so the frame time at Start and at the
    // queries is the same 0.25 s.
    Frame();  // a frame of 0.25 scaled seconds
    FloatEaser easer(EaseType::Linear, time);
    easer.Start(0.f, 8.f, 1.f, 0.25f);
    EXPECT_EQ(easer.GetScaledTimeValue(), 0.f);  // elapsed is exactly -delay in this frame
    Frame();
    EXPECT_EQ(easer.GetScaledTimeValue(), 0.f);  // elapsed 0
    Frame();
    // Each frame now adds a quarter of the duration, so the values climb by 2.
    EXPECT_EQ(easer.GetScaledTimeValue(), 2.f);
    for (float expected : {4.f, 6.f}) {
        Frame();
        EXPECT_EQ(easer.GetScaledTimeValue(), expected);
    }
    Frame();
    EXPECT_EQ(easer.GetScaledTimeValue(), 8.f);
    EXPECT_TRUE(easer.Finished());
}

TEST_F(EaserTest, TheUnscaledQueryDoesNotAdvanceWithinAFrame) {
    FloatEaser easer(EaseType::Linear, time);
    easer.Start(0.f, 8.f, 1.f);
    Frame();
    // The value comes from the clock's distance to the start time, so repeated queries in one
    // frame agree. Repeated scaled queries would each add a frame time.
    EXPECT_EQ(easer.GetUnscaledTimeValue(), 1.f);
    EXPECT_EQ(easer.GetUnscaledTimeValue(), 1.f);
    EXPECT_EQ(easer.GetUnscaledTimeValue(), 1.f);
}

TEST_F(EaserTest, ForceFinishedGivesTheEndValueAndChangesNothingElse) {
    FloatEaser waiting(EaseType::Linear, time);
    // The 2 s delay keeps this easer at elapsed -2 when it is forced, so it has neither progress
    // nor a started animation to report afterwards.
    waiting.Start(0.f, 8.f, 1.f, 2.f);
    waiting.GetUnscaledTimeValue();
    waiting.ForceFinished();
    EXPECT_TRUE(waiting.Finished());
    EXPECT_EQ(waiting.GetUnscaledTimeValue(), 8.f);
    EXPECT_EQ(waiting.GetScaledTimeValue(), 8.f);
    EXPECT_EQ(waiting.NormalizedElapsedTime(), 0.f);
    EXPECT_FALSE(waiting.AnimationStarted());

    FloatEaser moving(EaseType::Linear, time);
    moving.Start(0.f, 8.f, 1.f);
    Frame();
    Frame();
    EXPECT_EQ(moving.GetUnscaledTimeValue(), 2.f);
    moving.ForceFinished();
    Frame();
    EXPECT_EQ(moving.GetUnscaledTimeValue(), 8.f);
    // Queries after forcing return the end value without updating the progress. It stays at the
    // 0.25 s of the last normal query, although a third frame has passed.
    EXPECT_EQ(moving.NormalizedElapsedTime(), 0.25f);
    EXPECT_TRUE(moving.AnimationStarted());
}

TEST_F(EaserTest, StartingAgainForgetsTheRunningTransition) {
    FloatEaser easer(EaseType::Linear, time);
    easer.Start(0.f, 8.f, 1.f);
    for (int i = 0; i < 4; ++i) Frame();
    EXPECT_EQ(easer.GetUnscaledTimeValue(), 4.f);
    easer.Start(100.f, 200.f, 2.f);
    EXPECT_FALSE(easer.AnimationStarted());
    // Start takes the current time as its new origin, so a query in the same frame is at elapsed 0
    // again.
    EXPECT_EQ(easer.GetUnscaledTimeValue(), 100.f);
    EXPECT_EQ(easer.NormalizedElapsedTime(), 0.f);
    Frame();
    // One frame is 0.125 / 2 = 0.0625 of the new duration, and 0.0625 of the range 100 is 6.25.
    EXPECT_EQ(easer.GetUnscaledTimeValue(), 106.25f);

    // A finished easer runs again after Start, here with another curve.
    easer.ForceFinished();
    easer.Start(0.f, 1.f, 1.f, 0.f, EaseType::QuadEaseIn);
    EXPECT_FALSE(easer.Finished());
    EXPECT_EQ(easer.EasingMethodType(), EaseType::QuadEaseIn);
    Frame();
    Frame();
    EXPECT_EQ(easer.GetUnscaledTimeValue(), EaseCore::QuadEaseIn(0.25f, 0.f, 1.f, 1.f));
}

TEST_F(EaserTest, DurationZeroAndNegativeDelay) {
    FloatEaser instant(EaseType::Linear, time);
    // Even with no duration the start value holds while elapsed time is 0 or less. The end value
    // appears on the next frame, at 0.125.
    instant.Start(0.f, 8.f, 0.f, 0.25f);
    for (int i = 0; i < 3; ++i) {  // elapsed -0.25, -0.125, 0
        EXPECT_EQ(instant.GetUnscaledTimeValue(), 0.f);
        Frame();
    }
    EXPECT_EQ(instant.GetUnscaledTimeValue(), 8.f);
    EXPECT_TRUE(instant.Finished());

    for (Clock clock : {Clock::Unscaled, Clock::Scaled}) {
        FloatEaser partWay(EaseType::Linear, time);
        // A negative delay starts the transition part way in: elapsed is 0.5 at once, so the first
        // value is already half of 8.
        partWay.Start(0.f, 8.f, 1.f, -0.5f);
        EXPECT_EQ(Query(partWay, clock), 4.f);
        EXPECT_TRUE(partWay.AnimationStarted());
        EXPECT_EQ(partWay.NormalizedElapsedTime(), 0.5f);
    }
}

TEST_F(EaserTest, AnInvalidCurveShowsTheEndValueOnceTheDelayHasPassed) {
    FloatEaser easer(EaseType::Invalid, time);
    easer.Start(0.f, 8.f, 1.f, 0.25f);
    EXPECT_EQ(easer.GetUnscaledTimeValue(), 0.f);
    Frame();
    Frame();
    EXPECT_EQ(easer.GetUnscaledTimeValue(), 0.f);  // elapsed 0
    Frame();
    EXPECT_EQ(easer.GetUnscaledTimeValue(), 8.f);
    // With no curve to follow, the end value shows as soon as elapsed time is above 0, so the
    // value alone does not tell that an easer is done; Finished does.
    EXPECT_FALSE(easer.Finished());  // the transition still runs its duration
    EXPECT_TRUE(easer.AnimationStarted());
    // Seven frames on top of 0.125 s bring elapsed time to exactly the 1 s duration.
    for (int i = 0; i < 7; ++i) Frame();
    EXPECT_EQ(easer.GetUnscaledTimeValue(), 8.f);
    EXPECT_TRUE(easer.Finished());
}

TEST_F(EaserTest, ANumberThatIsNoCurveIsRefused) {
    EXPECT_THROW(FloatEaser(static_cast<EaseType>(42), time), std::out_of_range);
    FloatEaser easer(EaseType::QuadEaseOut, time);
    // Unlike EaseType::Invalid, which is accepted, a number outside the enumeration throws from
    // the constructor, the setter and Start alike. The two failed calls must leave the earlier
    // curve in place.
    EXPECT_THROW(easer.SetEasingMethodType(static_cast<EaseType>(-1)), std::out_of_range);
    EXPECT_THROW(easer.Start(0.f, 1.f, 1.f, 0.f, static_cast<EaseType>(77)), std::out_of_range);
    EXPECT_EQ(easer.EasingMethodType(), EaseType::QuadEaseOut);
    // The easer keeps working with its last good curve.
    easer.Start(0.f, 1.f, 1.f);
    Frame();
    EXPECT_EQ(easer.GetUnscaledTimeValue(), EaseCore::QuadEaseOut(0.125f, 0.f, 1.f, 1.f));
}

// The range is open at -180 and closed at 180, so a half turn is +180 whichever way it is written.
// For example 0 to 190 becomes 190 - 360 = -170, and 0 to 540 becomes 540 - 360 = 180.
TEST(ShortestSignedAngle, LiesInMinus180To180) {
    struct Case {
        float from, to, expected;
    };
    const Case cases[] = {
        {350.f, 10.f, 20.f},  {10.f, 350.f, -20.f}, {0.f, 180.f, 180.f},   {0.f, -180.f, 180.f},
        {0.f, 190.f, -170.f}, {0.f, 540.f, 180.f},  {-720.f, 30.f, 30.f},  {45.f, 45.f, 0.f},
        {0.f, 359.5f, -0.5f}, {0.f, -1e-6f, 0.f},   {170.f, -170.f, 20.f}, {-90.f, 90.f, 180.f},
    };
    for (const Case& c : cases) {
        const float angle = ShortestSignedAngle(c.from, c.to);
        EXPECT_NEAR(angle, c.expected, 1e-4) << c.from << " -> " << c.to;
        // The bounds are checked exactly, since the tolerance above would let a value slightly
        // over 180 pass.
        EXPECT_GT(angle, -180.f);
        EXPECT_LE(angle, 180.f);
    }
}

TEST_F(EaserTest, AngleEasersTurnTheShortestWayRound) {
    AngleEaser turn(EaseType::Linear, time);
    EXPECT_EQ(turn.GetRange(350.f, 10.f), 20.f);
    turn.Start(350.f, 10.f, 1.f);
    for (int i = 0; i < 4; ++i) Frame();
    // Halfway is 350 + 20 / 2. Values between the ends are not wrapped back below 360.
    EXPECT_EQ(turn.GetUnscaledTimeValue(), 360.f);
    for (int i = 0; i < 4; ++i) Frame();
    EXPECT_EQ(turn.GetUnscaledTimeValue(), 10.f);  // the end value itself, not 370
    EXPECT_TRUE(turn.Finished());

    Vector3AngleEaser euler(EaseType::Linear, time);
    EXPECT_EQ(euler.GetRange({0.f, 170.f, 0.f}, {0.f, -170.f, 0.f}), glm::vec3(0.f, 20.f, 0.f));
    euler.Start({10.f, 170.f, -90.f}, {350.f, -170.f, 90.f}, 1.f);
    for (int i = 0; i < 4; ++i) Frame();
    // At half time x is 10 - 10, y is 170 + 10 and z is -90 + 90.
    EXPECT_EQ(euler.GetUnscaledTimeValue(), glm::vec3(0.f, 180.f, 0.f));  // x -20, y +20, z +180
    EXPECT_EQ(euler.storedValue, glm::vec3(0.f, 180.f, 0.f));
    for (int i = 0; i < 4; ++i) Frame();
    EXPECT_EQ(euler.GetUnscaledTimeValue(), glm::vec3(350.f, -170.f, 90.f));
}

TEST_F(EaserTest, VectorsAndColoursEaseEachComponent) {
    Vector2Easer flat(EaseType::Linear, time);
    EXPECT_EQ(flat.storedValue, glm::vec2(0.f));
    ColorEaser colour(EaseType::CubicEaseOut, time);
    // Colours start as opaque black, while vectors start at zero.
    EXPECT_EQ(colour.storedValue, (Color{0.f, 0.f, 0.f, 1.f}));
    Vector3Easer space(EaseType::QuadEaseIn, time);

    const Color from{0.f, 1.f, 0.5f, 0.f};
    const Color to{1.f, 0.f, 0.5f, 1.f};
    colour.Start(from, to, 1.f);
    space.Start({0.f, 10.f, -4.f}, {8.f, -10.f, 4.f}, 1.f);
    flat.Start({0.f, 0.f}, {2.f, -4.f}, 2.f);
    for (int i = 0; i < 4; ++i) Frame();

    const Color c = colour.GetUnscaledTimeValue();
    // The EaseCore arguments are elapsed time, start, change and duration. The third is the
    // difference and not the end value, hence -1 for green, which goes from 1 to 0.
    EXPECT_EQ(c.r, EaseCore::CubicEaseOut(0.5f, 0.f, 1.f, 1.f));
    EXPECT_EQ(c.g, EaseCore::CubicEaseOut(0.5f, 1.f, -1.f, 1.f));
    EXPECT_EQ(c.b, 0.5f);
    EXPECT_EQ(c.a, EaseCore::CubicEaseOut(0.5f, 0.f, 1.f, 1.f));
    EXPECT_EQ(colour.storedValue, c);

    const glm::vec3 v = space.GetUnscaledTimeValue();
    EXPECT_EQ(v, glm::vec3(EaseCore::QuadEaseIn(0.5f, 0.f, 8.f, 1.f),
                           EaseCore::QuadEaseIn(0.5f, 10.f, -20.f, 1.f),
                           EaseCore::QuadEaseIn(0.5f, -4.f, 8.f, 1.f)));
    EXPECT_EQ(space.storedValue, v);

    // Half a second is a quarter of this easer's 2 s, so a quarter of 2 and of -4.
    EXPECT_EQ(flat.GetUnscaledTimeValue(), glm::vec2(0.5f, -1.f));
    EXPECT_EQ(flat.storedValue, glm::vec2(0.5f, -1.f));
    // The stored value is the last one between the ends, not the end value.
    for (int i = 0; i < 12; ++i) Frame();
    EXPECT_EQ(flat.GetUnscaledTimeValue(), glm::vec2(2.f, -4.f));
    EXPECT_EQ(flat.storedValue, glm::vec2(0.5f, -1.f));
}

TEST_F(EaserTest, WithoutAClockAnEaserUsesTheCurrentWorld) {
    FloatEaser easer(EaseType::Linear);
    easer.Start(0.f, 8.f, 1.f);
    Frame();
    EXPECT_EQ(easer.GetUnscaledTimeValue(), 1.f);

    // An easer without its own clock looks up the current world at each query. Its start time of
    // 0.125 came from the first world, so on this clock elapsed time is -0.125 and the start value
    // shows.
    engine::World other;                           // now the current world, at time 0
    EXPECT_EQ(easer.GetUnscaledTimeValue(), 0.f);  // before the start on that clock
    easer.SetTime(time);                           // bound: follows this world from now on
    Frame();
    // The start time was kept, so two frames of the first world have passed: 0.25 * 8 = 2.
    EXPECT_EQ(easer.GetUnscaledTimeValue(), 2.f);
}

TEST(EaserWithoutWorld, StartingWithNoClockAndNoWorldIsAnError) {
    // A world left alive by another test would supply a clock and Start would not throw, so the
    // test stops here in that case.
    ASSERT_EQ(engine::World::Current(), nullptr);
    FloatEaser easer(EaseType::Linear);
    // Building an easer without a clock is allowed; Start is where one is first needed, to record
    // the start time.
    EXPECT_THROW(easer.Start(0.f, 1.f, 1.f), std::logic_error);
}

}  // namespace
}  // namespace vireo
