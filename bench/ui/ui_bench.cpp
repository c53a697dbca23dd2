// Laying out and hit-testing a scroll view of 10,000 rows (each an image with a button and a
// label child) once per frame, against a plain loop that stacks the same rectangles and
// tests the same point; and the heap allocations of such a frame (expected: none).
#include <benchmark/benchmark.h>

#include "bench/support/CountAllocations.h"
#include "bench/support/Goals.h"

#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/input/Screen.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/Layout.h"
#include "engine/ui/Mask.h"
#include "engine/ui/Raycast.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"

namespace {

constexpr int kRows = 10000;
constexpr float kRowHeight = 100.f;
// Rows repeat every 100 + 4 = 104 units, so the whole list is 10000 * 104 - 4 = 1039996 units
// high.
constexpr float kSpacing = 4.f;
constexpr float kWidth = 1080.f;
constexpr float kViewportTop = 1600.f;
constexpr float kViewportBottom = 200.f;
// Lies inside the viewport and, at a scroll of 250000, on a row: it is 1600 + 250000 - 900 =
// 250700 below the list's top, which is 2410 steps of 104 and 60 more, less than the row height of
// 100. A remainder of more than 100 would put it in the gap between two rows.
const glm::vec2 kPoint{540.f, 900.f};

// Returns the canvas, the root that the benchmark lays out each frame. Its objects are created in
// `world`, which has to stay alive as long as the canvas is used.
engine::GameObject* BuildList(engine::World& world) {
    using namespace engine;
    Screen::SetSize(1080, 1920);
    GameObject* canvas = world.CreateObject("Canvas");
    canvas->AddComponent<RectTransform>();
    canvas->AddComponent<Canvas>();
    canvas->AddComponent<GraphicRaycaster>();
    GameObject* view = world.CreateObject("List", &canvas->GetTransform());
    auto* vr = view->AddComponent<RectTransform>();
    vr->anchorMin = {0, 0};
    vr->anchorMax = {1, 0};
    vr->pivot = {0.5f, 0};
    vr->anchoredPosition = {0, kViewportBottom};
    // Anchored to the canvas's bottom edge, the view covers 200 to 1600 in height, the same range
    // the plain loop uses as its clip.
    vr->sizeDelta = {0, kViewportTop - kViewportBottom};
    view->AddComponent<Image>();
    view->AddComponent<RectMask2D>();
    GameObject* content = world.CreateObject("Content", &view->GetTransform());
    auto* cr = content->AddComponent<RectTransform>();
    cr->anchorMin = {0, 1};
    cr->anchorMax = {1, 1};
    cr->pivot = {0.5f, 1};
    cr->sizeDelta = {0, 0};
    auto* group = content->AddComponent<VerticalLayoutGroup>();
    group->spacing = kSpacing;
    group->childForceExpandHeight = false;
    content->AddComponent<ContentSizeFitter>()->verticalFit = FitMode::PreferredSize;
    for (int i = 0; i < kRows; ++i) {
        GameObject* row = world.CreateObject("Row", &content->GetTransform());
        row->AddComponent<RectTransform>();
        row->AddComponent<Image>();
        row->AddComponent<Button>();
        row->AddComponent<LayoutElement>()->preferredHeight = kRowHeight;
        GameObject* label = world.CreateObject("Label", &row->GetTransform());
        auto* lr = label->AddComponent<RectTransform>();
        lr->anchorMin = {0, 0};
        lr->anchorMax = {1, 1};
        lr->sizeDelta = {0, 0};
        auto* text = label->AddComponent<Text>();
        text->text = "Row";
        // The label fills its row, so it is kept out of hit testing: the benchmark expects the
        // object found to be the row.
        text->raycastTarget = false;
    }
    auto* scroll = view->AddComponent<ScrollRect>();
    scroll->content = cr;
    scroll->horizontal = false;
    cr->anchoredPosition = {0, 250000.f};  // scrolled somewhere into the middle
    // Two frames run here so that the work of the first ones stays out of the measurement.
    world.RunFrames(2, 1 / 60.0);
    return canvas;
}

// The baseline: the same rectangles as plain structs, stacked and tested in a loop.
struct PlainRect {
    float preferredHeight;
    float x, y, w, h;
    bool raycastTarget;
};

void BM_PlainLoop(benchmark::State& state) {
    std::vector<PlainRect> rects;
    for (int i = 0; i < kRows; ++i) {
        // Each row takes two entries, the row at an even index and its label right after it; the
        // stacking loop steps by two and relies on that.
        rects.push_back({kRowHeight, 0, 0, 0, 0, true});
        rects.push_back({0, 0, 0, 0, 0, false});  // the label fills its row
    }
    const float scroll = 250000.f;
    for (auto _ : state) {
        float top = kViewportTop + scroll;
        for (std::size_t i = 0; i < rects.size(); i += 2) {
            PlainRect& row = rects[i];
            row.x = 0;
            row.w = kWidth;
            row.h = row.preferredHeight;
            // y is the bottom edge and grows upwards: the first row spans 251500 to 251600 and the
            // next one has its top at 251496.
            row.y = top - row.h;
            top = row.y - kSpacing;
            PlainRect& label = rects[i + 1];
            label.x = row.x, label.y = row.y, label.w = row.w, label.h = row.h;
        }
        int hit = -1;
        const bool inClip = kPoint.y >= kViewportBottom && kPoint.y <= kViewportTop;
        for (std::size_t i = 0; i < rects.size() && inClip; ++i) {
            const PlainRect& r = rects[i];
            // There is no early exit, so the last match wins and each frame tests the full list.
            // Here the hit is index 4820, the entry of row 2410.
            if (r.raycastTarget && kPoint.x >= r.x && kPoint.x <= r.x + r.w && kPoint.y >= r.y &&
                kPoint.y <= r.y + r.h)
                hit = static_cast<int>(i);
        }
        benchmark::DoNotOptimize(hit);
        // Makes the compiler assume the rectangles are read, so that it cannot drop the stores of
        // the stacking loop.
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_PlainLoop);

void BM_LayoutAndHitTest(benchmark::State& state) {
    engine::World world;
    engine::GameObject* canvas = BuildList(world);
    const engine::UiHit check = engine::RaycastUi(world, kPoint);
    if (!check.object || check.object->Name() != "Row")
        state.SkipWithError("no row under the point");
    // Read after the list is built and hit-tested once, so that only allocations made from the
    // loop on are counted.
    const long before = vireo::bench::Allocations();
    for (auto _ : state) {
        engine::LayoutTree(*canvas);
        benchmark::DoNotOptimize(engine::RaycastUi(world, kPoint).object);
    }
    state.counters["allocs_per_frame"] = static_cast<double>(vireo::bench::Allocations() - before) /
                                         static_cast<double>(state.iterations());
}
BENCHMARK(BM_LayoutAndHitTest);

}  // namespace

int main(int argc, char** argv) {
    vireo::bench::Results r = vireo::bench::RunAll(argc, argv);
    vireo::bench::Goals goals(&r);
    // Goals look results up by benchmark name, so these strings have to follow the function names
    // above.
    goals.RatioAtMost("layout and hit test of a 10000-row scroll view / plain loop",
                      "BM_LayoutAndHitTest", "BM_PlainLoop", 80.0);
    goals.CounterAtMost("allocations per layout and hit-test frame", "BM_LayoutAndHitTest",
                        "allocs_per_frame", 0);
    return goals.Finish();
}
