// The pinch (scale) recogniser fed by the frame's touches: its states, its per-update
// multiplier, and the component that scales an object with it.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/input/Gestures.h"
#include "engine/input/Input.h"
#include "engine/input/PinchToScale.h"

namespace engine {
namespace {

using S = GestureState;

struct GestureFixture : ::testing::Test {
    World world;
    InputCollector collector{world};
    QueuedInput queued;
    std::shared_ptr<ScaleGestureRecognizer> pinch = std::make_shared<ScaleGestureRecognizer>();
    GestureFixture() {
        Input::AddSource(&queued);
        Gestures::Add(pinch);
    }
    ~GestureFixture() override { Input::RemoveSource(&queued); }
    // Two fingers `distance` apart around (500, 500), along x.
    void Fingers(float distance, int first = 0, int second = 1) {
        queued.Press(first, {500.f - distance / 2, 500.f});
        queued.Press(second, {500.f + distance / 2, 500.f});
    }
    void Frame() { world.RunFrame(1 / 60.0); }
};

TEST_F(GestureFixture, StatesFollowTheTwoFingers) {
    struct Step {
        std::function<void(GestureFixture&)> feed;
        S state;
    };
    const std::vector<Step> steps = {
        {[](GestureFixture& f) {
             f.queued.Press(0, {100, 100});
         },
         S::Possible},  // one finger
        {[](GestureFixture& f) {
             f.queued.Press(1, {300, 100});
         },
         S::Began},
        {[](GestureFixture&) {}, S::Executing},  // held still: still executing
        {[](GestureFixture& f) {
             f.queued.Press(1, {400, 100});
         },
         S::Executing},
        {[](GestureFixture& f) {
             f.queued.Press(2, {0, 0});
         },
         S::Executing},                                              // a third joins
        {[](GestureFixture& f) { f.queued.Release(1); }, S::Ended},  // one of the pair leaves
        {[](GestureFixture&) {}, S::Began},  // fingers 0 and 2 are a new pair
        {[](GestureFixture& f) { f.queued.Cancel(0); }, S::Ended},
        {[](GestureFixture&) {}, S::Possible},
        {[](GestureFixture& f) { f.queued.Release(2); }, S::Possible},
    };
    for (std::size_t i = 0; i < steps.size(); ++i) {
        steps[i].feed(*this);
        Frame();
        EXPECT_EQ(pinch->State(), steps[i].state) << "step " << i;
        if (pinch->State() != S::Executing) {
            EXPECT_EQ(pinch->ScaleMultiplier(), 1.f) << "step " << i;
        }
    }
}

TEST_F(GestureFixture, TheMultiplierIsTheDistanceRatioToTheZoomSpeed) {
    struct Case {
        float zoomSpeed;
        float from, to;  // distances between the fingers, pixels
        float multiplier;
    };
    const std::vector<Case> cases = {
        {1.f, 200.f, 400.f, 2.f},       {1.f, 200.f, 100.f, 0.5f}, {1.f, 200.f, 200.f, 1.f},
        {2.f, 200.f, 300.f, 2.25f},     {0.5f, 100.f, 400.f, 2.f}, {3.f, 400.f, 200.f, 0.125f},
        {1.f, 200.f, 0.f, 1.f / 200.f},  // fingers meeting count as a pixel apart
    };
    for (const Case& c : cases) {
        pinch->zoomSpeed = c.zoomSpeed;
        Fingers(c.from);
        Frame();
        ASSERT_EQ(pinch->State(), S::Began);
        Fingers(c.to);
        Frame();
        ASSERT_EQ(pinch->State(), S::Executing);
        EXPECT_NEAR(pinch->ScaleMultiplier(), c.multiplier, 1e-5f)
            << c.zoomSpeed << ": " << c.from << " -> " << c.to;
        EXPECT_EQ(pinch->Focus(), glm::vec2(500.f, 500.f));
        queued.Release(0), queued.Release(1);
        Frame();
        Frame();
    }
    // Over many updates the multipliers compose to the whole pinch's ratio.
    pinch->zoomSpeed = 1.f;
    Fingers(100.f);
    Frame();
    float product = 1.f;
    for (int i = 1; i <= 30; ++i) {
        Fingers(100.f + 10.f * static_cast<float>(i));
        Frame();
        product *= pinch->ScaleMultiplier();
    }
    EXPECT_NEAR(product, 4.f, 1e-4f);
}

TEST_F(GestureFixture, ARecogniserLetGoOfIsNoLongerUpdated) {
    Fingers(200.f);
    Frame();
    EXPECT_EQ(pinch->State(), S::Began);
    auto other = std::make_shared<ScaleGestureRecognizer>();
    Gestures::Add(other);
    Gestures::Add(other);  // once
    Gestures::Remove(pinch.get());
    Fingers(300.f);
    Frame();
    EXPECT_EQ(pinch->State(), S::Began);  // not updated since it left
    EXPECT_EQ(other->State(), S::Began);
    std::weak_ptr<ScaleGestureRecognizer> watch = other;
    other.reset();  // dropped by its holder: the dispatcher does not keep it alive
    EXPECT_TRUE(watch.expired());
    Fingers(400.f);
    Frame();
}

TEST_F(GestureFixture, PinchToScaleScalesItsObjectWithinItsLimits) {
    GameObject* model = world.CreateObject("model");
    model->GetTransform().SetLocalScale({1.f, 2.f, 1.f});
    auto* scale = model->AddComponent<PinchToScale>();
    scale->maxScale = 3.f;
    Fingers(100.f);
    Frame();
    Fingers(150.f);
    Frame();
    EXPECT_EQ(scale->State(), S::Executing);
    EXPECT_NEAR(model->GetTransform().LocalScale().x, 1.5f, 1e-5f);
    EXPECT_NEAR(model->GetTransform().LocalScale().y, 3.f, 1e-5f);  // keeps its proportions
    Fingers(600.f);
    Frame();
    EXPECT_NEAR(model->GetTransform().LocalScale().x, 3.f, 1e-5f);  // held at maxScale
    // Disabled, it no longer follows the fingers.
    scale->SetEnabled(false);
    Fingers(100.f);
    Frame();
    EXPECT_NEAR(model->GetTransform().LocalScale().x, 3.f, 1e-5f);
}

}  // namespace
}  // namespace engine
