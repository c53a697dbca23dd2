// The distance-threshold panel: the slider's kilometres and text, the confirm notification,
// and the open and close fades.
#include <gtest/gtest.h>

#include <cfloat>

#include "tests/src/ui/ItemListScene.h"

namespace vireo {
namespace {

using test::ItemListScene;

TEST(GpsOptions, SliderGivesKilometresFromMinimumToUnlimited) {
    ItemListScene scene;
    GpsOptions* options = scene.gpsOptions;
    EXPECT_EQ(options->GpsThresholdDistance, FLT_MAX);  // unlimited from the start
    EXPECT_EQ(options->distanceText->text, "inf");
    struct Case {
        float val;
        float km;
        const char* text;
    };
    const Case cases[] = {
        {0.f, 1.f, "1"}, {0.5f, 50.5f, "51"}, {0.25f, 25.75f, "26"}, {1.f, FLT_MAX, "inf"}};
    for (const Case& c : cases) {
        options->OnSliderChanged(c.val);
        EXPECT_EQ(options->GpsThresholdDistance, c.km) << c.val;
        EXPECT_EQ(options->distanceText->text, c.text) << c.val;
    }
    // Changed limits count from the next slider move: 2 + 0.5 * 8 = 6.
    options->maxDistance = 10.f;
    options->minDistance = 2.f;
    options->OnSliderChanged(0.5f);
    EXPECT_EQ(options->GpsThresholdDistance, 6.f);
}

TEST(GpsOptions, ConfirmNotifiesThenFadesOut) {
    ItemListScene scene;
    GpsOptions* options = scene.gpsOptions;
    auto* group = options->canvasGroup.Get();
    // Switched off first so that the check below proves Open turns it on.
    options->canvasGroup->interactable = false;
    options->Open();
    EXPECT_TRUE(group->interactable);
    EXPECT_TRUE(options->canvas->Enabled());
    scene.Frames(1);
    EXPECT_FLOAT_EQ(group->alpha, 0.625f);  // 10 per second
    // One frame is 0.0625 s, so alpha rises by 0.625 a frame. A second frame would give 1.25, and
    // the value must stop at exactly 1.
    scene.Frames(3);
    EXPECT_EQ(group->alpha, 1.f);

    std::vector<float> confirmed;
    options->onNewDistanceThresholdConfirm.Add([&](float km) { confirmed.push_back(km); });
    options->OnSliderChanged(0.f);
    options->ConfirmDistance();
    EXPECT_EQ(confirmed, std::vector<float>{1.f});
    // The canvas stays enabled during the fade and goes off only once alpha has reached 0.
    EXPECT_TRUE(options->canvas->Enabled());
    scene.Frames(4);
    EXPECT_EQ(group->alpha, 0.f);
    EXPECT_FALSE(options->canvas->Enabled());

    // Opening again during a close reverses the fade.
    options->Open();
    scene.Frames(1);
    // Close and Open follow each other without a frame between them. A close left pending would
    // still switch the canvas off at the end.
    options->Close();
    options->Open();
    scene.Frames(4);
    EXPECT_EQ(group->alpha, 1.f);
    EXPECT_TRUE(options->canvas->Enabled());
}

}  // namespace
}  // namespace vireo
