// The frame's draw list built from a world's canvases: what is drawn, in which order, in
// how many batches, with which clips and colours, and that a steady frame allocates nothing.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "bench/support/CountAllocations.h"
#include "engine/content/Texture.h"
#include "engine/font/TextLayout.h"
#include "engine/render/Material.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Layout.h"
#include "engine/ui/Mask.h"
#include "engine/ui/Text.h"
#include "engine/uidraw/UiDrawBuilder.h"
#include "tests/engine/ui/UiTestKit.h"

namespace engine {
namespace {

// Builds draw lists for small scenes and checks their quads, batches, clips, stencil levels and
// colours. A test places its objects, runs Frame to bring the layout up to date, then calls Build,
// which refills the fixture's single list; the reference it returns therefore shows the latest
// build only. Four consecutive vertices make a quad, and a batch finds its own through the index
// of its first quad. Sprite makes distinct 2 x 2 textures, as batching goes by texture identity
// and not by pixels.
std::shared_ptr<Texture> Sprite(const std::string& name) {
    return std::make_shared<Texture>(name, 2, 2, std::vector<std::uint8_t>(16, 255));
}

// The builder and the list are members so that their storage lives on from one Build to the next,
// which the steady-frame test depends on.
struct DrawList : test::UiTest {
    UiDrawBuilder builder;
    UiDrawList list;

    const UiDrawList& Build() {
        builder.Build(world, list);
        return list;
    }
    // A 100 x 100 image centred at `at` (screen pixels; the canvas is at scale 1).
    GameObject* Square(const std::string& name, GameObject* parent, glm::vec2 at,
                       std::shared_ptr<Texture> sprite = nullptr) {
        // Both anchors sit at the parent's lower-left corner, so the position counts from there to
        // the square's centre.
        test::Placement p;
        p.anchorMin = p.anchorMax = {0.f, 0.f};
        p.position = at;
        // Turns the screen point into one relative to the parent: a child at {300, 100} under a
        // parent spanning 50..150 gets {250, 50}. The parent's rectangle is read right away, so
        // the parent must already be in its place.
        if (parent != canvas) {
            const Rect pr = RectOf(*parent)->ScreenRect();
            p.position = at - pr.Min();
        }
        GameObject* o = ImageBox(name, parent, p);
        o->GetComponent<Image>()->sprite = std::move(sprite);
        return o;
    }
    // The first quad's lower-left corner of each batch, and the colour of its first vertex.
    glm::vec2 Corner(const UiBatch& b) const { return list.vertices[b.firstQuad * 4].position; }
};

TEST_F(DrawList, DrawsWhatIsShownInHierarchyOrderAndLeavesOutWhatIsNot) {
    auto sprite = Sprite("a");
    GameObject* parent = Square("Parent", canvas, {100, 100}, sprite);
    Square("Child", parent, {300, 100}, sprite);
    Square("Later", canvas, {500, 100}, sprite);
    Square("Inactive", canvas, {700, 100}, sprite)->SetActive(false);
    Square("Disabled", canvas, {700, 300}, sprite)->GetComponent<Image>()->SetEnabled(false);
    // Fully opaque settings elsewhere do not help: zero alpha on the graphic itself drops its
    // quad.
    Square("Invisible", canvas, {700, 500}, sprite)->GetComponent<Image>()->color.a = 0.f;
    GameObject* faded = Square("Faded", canvas, {700, 700}, sprite);
    faded->AddComponent<CanvasGroup>()->alpha = 0.f;
    // Its own alpha is untouched; it is dropped because the group on its parent has alpha 0.
    Square("UnderFaded", faded, {700, 900}, sprite);
    // Spans x from -350 to -250, wholly left of the screen.
    Square("OffScreen", canvas, {-300, 100}, sprite);
    GameObject* tags = Box("TagsOnly", canvas, {{0, 0}, {0, 0}, {700, 1100}, {200, 100}});
    // Nothing stands between the tags, so this text has no glyph to draw and must not add a quad
    // or split the batch.
    tags->AddComponent<RichText>()->text = "<b></b><color=#FF0000></color>";
    // Spans y from 2150 to 2250, above the 2000-pixel screen.
    Square("Above", canvas, {500, 2200}, sprite);
    Frame();

    const UiDrawList& l = Build();
    ASSERT_EQ(l.canvases.size(), 1u);
    ASSERT_EQ(l.QuadCount(), 3u);
    EXPECT_EQ(l.vertices[0].position, glm::vec2(50, 50));   // Parent
    EXPECT_EQ(l.vertices[4].position, glm::vec2(250, 50));  // its child, after it
    EXPECT_EQ(l.vertices[8].position, glm::vec2(450, 50));  // the later sibling
    ASSERT_EQ(l.batches.size(), 1u);                        // one texture: one batch
    EXPECT_EQ(l.batches[0].quadCount, 3u);
    EXPECT_EQ(l.batches[0].texture, sprite);
}

TEST_F(DrawList, RootCanvasesDrawInSortingOrderTiesInHierarchyOrder) {
    // The canvases are created in an order that differs from the expected one, so creation order
    // alone cannot pass the test.
    GameObject* top = MakeCanvas("Top", 5);
    GameObject* middle = MakeCanvas("Middle", 0);  // after `canvas`, same order
    GameObject* bottom = MakeCanvas("Bottom", -1);
    GameObject* disabled = MakeCanvas("Disabled", 9);
    disabled->GetComponent<Canvas>()->SetEnabled(false);
    Square("T", top, {100, 100});
    Square("M", middle, {100, 100});
    Square("B", bottom, {100, 100});
    Square("First", canvas, {100, 100});
    Square("D", disabled, {100, 100});
    Frame();
    const UiDrawList& l = Build();
    std::vector<std::string> order;
    // Disabled must be missing here even though it holds a square and has the highest order, 9.
    for (const UiCanvasDraw& c : l.canvases) order.push_back(c.canvas->GetGameObject().Name());
    EXPECT_EQ(order, (std::vector<std::string>{"Bottom", "Canvas", "Middle", "Top"}));
}

TEST_F(DrawList, BatchesMergeConsecutiveQuadsOfOneTextureAndMaterial) {
    auto a = Sprite("a"), b = Sprite("b");
    struct Case {
        const char* name;
        std::vector<int> textures;  // 0: a, 1: b, 2: none (white)
        std::size_t batches;
    };
    // The alternating case gives 6 because draw order is kept: equal textures are not gathered
    // across a different one between them.
    const Case cases[] = {
        {"one texture", {0, 0, 0, 0, 0, 0}, 1},
        {"alternating", {0, 1, 0, 1, 0, 1}, 6},
        {"runs", {0, 0, 1, 1, 2, 2}, 3},
        {"untextured", {2, 2, 2}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The group fills the canvas, so its corner is at the origin and the squares' positions
        // remain screen pixels.
        GameObject* group = Box("Group", canvas, {{0, 0}, {1, 1}, {0, 0}, {0, 0}});
        for (std::size_t i = 0; i < c.textures.size(); ++i) {
            const int t = c.textures[i];
            // Centres 110 apart with squares 100 wide leave gaps of 10, so no squares overlap and
            // only their order and texture decide the batches.
            Square("I", group, {60.f + 110.f * i, 100}, t == 0 ? a : t == 1 ? b : nullptr);
        }
        Frame();
        const UiDrawList& l = Build();
        EXPECT_EQ(l.batches.size(), c.batches);
        EXPECT_EQ(l.QuadCount(), c.textures.size());
        // The group has to go before the next case, or its squares would be counted again there.
        world.Destroy(group);
        Frame();
    }
    // A graphic's own material is a batch of its own, between the default ones.
    auto glow = std::make_shared<Material>("glow", nullptr);
    // All three squares share texture a, so only the material can split them.
    Square("Plain", canvas, {60, 300}, a);
    Square("Glowing", canvas, {170, 300}, a)->GetComponent<Image>()->material = glow;
    Square("PlainAgain", canvas, {280, 300}, a);
    Frame();
    const UiDrawList& l = Build();
    ASSERT_EQ(l.batches.size(), 3u);
    EXPECT_EQ(l.batches[1].material, glow);
    // Null stands for the default material.
    EXPECT_EQ(l.batches[2].material, nullptr);
}

TEST_F(DrawList, ColoursCarryTheFadeGroupsAlpha) {
    GameObject* outer = Box("Outer", canvas, {{0, 0}, {1, 1}, {0, 0}, {0, 0}});
    outer->AddComponent<CanvasGroup>()->alpha = 0.5f;
    GameObject* inner = Box("Inner", outer, {{0, 0}, {1, 1}, {0, 0}, {0, 0}});
    // Nested groups multiply: 0.5 x 0.5 leaves 0.25 for what lies inside both.
    inner->AddComponent<CanvasGroup>()->alpha = 0.5f;
    GameObject* image = Square("Image", inner, {100, 100});
    image->GetComponent<Image>()->color = {1.f, 0.5f, 0.f, 0.8f};
    GameObject* alone = Box("Alone", outer, {{0, 0}, {1, 1}, {0, 0}, {0, 0}});
    auto* ignoring = alone->AddComponent<CanvasGroup>();
    ignoring->alpha = 0.25f;
    // Cuts Alone off from Outer's fade, so only its own 0.25 counts.
    ignoring->ignoreParentGroups = true;
    Square("Ignoring", alone, {300, 100});
    Frame();
    const UiDrawList& l = Build();
    ASSERT_EQ(l.QuadCount(), 2u);
    // Straight alpha: 0.8 x 0.5 x 0.5 = 0.2 (51 of 255), the colour channels untouched.
    EXPECT_EQ(l.vertices[0].color, (std::array<std::uint8_t, 4>{255, 128, 0, 51}));
    // 0.25 x 255 = 63.75, rounded to 64; had Outer's 0.5 been applied as well, it would be 32.
    EXPECT_EQ(l.vertices[4].color, (std::array<std::uint8_t, 4>{255, 255, 255, 64}));
}

TEST_F(DrawList, RectMasksClipWhatLiesUnderThem) {
    GameObject* view = Square("View", canvas, {500, 500});  // 450..550
    view->AddComponent<RectMask2D>();
    Square("Inside", view, {500, 500});
    // Spans x from 510 to 610, partly outside the mask. It stays one whole quad in the list, and
    // the batch's clip does the cutting.
    Square("Across", view, {560, 500});
    // Spans x from 750 to 850, clear of the mask's 450..550, so it is dropped instead of clipped.
    Square("Outside", view, {800, 500});
    // Its own image obeys View's mask only, since a mask clips what lies under it. That is why it
    // shares a batch with Inside and Across.
    GameObject* nested = Square("Nested", view, {540, 540});
    nested->AddComponent<RectMask2D>();
    Square("InNested", nested, {540, 540});
    Square("After", canvas, {500, 500});
    Frame();
    const UiDrawList& l = Build();
    ASSERT_EQ(l.QuadCount(), 6u);  // Outside left out
    // None of the squares has a texture, so the batches break only where the clip changes.
    ASSERT_EQ(l.batches.size(), 4u);
    EXPECT_FALSE(l.batches[0].clipped);  // the mask's own image
    EXPECT_TRUE(l.batches[1].clipped);   // Inside, Across, Nested
    EXPECT_EQ(l.batches[1].quadCount, 3u);
    EXPECT_EQ(l.batches[1].clip, (Rect{450, 450, 100, 100}));
    // Nested spans 490..590 and View 450..550 on both axes; their overlap is 490..550, 60 wide and
    // high.
    EXPECT_EQ(l.batches[2].clip, (Rect{490, 490, 60, 60}));  // both masks
    EXPECT_FALSE(l.batches[3].clipped);                      // After
}

TEST_F(DrawList, MasksDrawTheirShapeIntoTheStencilAroundTheirChildren) {
    auto shape = Sprite("circle");
    GameObject* avatar = Square("Avatar", canvas, {500, 500}, shape);
    // The shape still goes into the stencil but writes no colour, hence the false in the first
    // push below.
    avatar->AddComponent<Mask>()->showMaskGraphic = false;
    Square("Picture", avatar, {500, 500});
    GameObject* inner = Square("Inner", avatar, {500, 500}, shape);
    inner->AddComponent<Mask>();
    Square("Deep", inner, {500, 500});
    Square("After", canvas, {500, 500});
    Frame();
    const UiDrawList& l = Build();
    struct Want {
        UiBatchKind kind;
        int stencil;
        bool color;
    };
    // The stencil value is the nesting depth. Each mask pushes its shape, its children draw at the
    // new depth, and the pops come in reverse order, inner before outer, so that After is back at
    // 0.
    const Want want[] = {
        {UiBatchKind::MaskPush, 1, false}, {UiBatchKind::Draw, 1, true},  // Picture
        {UiBatchKind::MaskPush, 2, true},  {UiBatchKind::Draw, 2, true},  // Deep
        {UiBatchKind::MaskPop, 2, false},  {UiBatchKind::MaskPop, 1, false},
        {UiBatchKind::Draw, 0, true},  // After
    };
    ASSERT_EQ(l.batches.size(), std::size(want));
    for (std::size_t i = 0; i < std::size(want); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(l.batches[i].kind, want[i].kind);
        EXPECT_EQ(l.batches[i].stencil, want[i].stencil);
        EXPECT_EQ(l.batches[i].writeColor, want[i].color);
    }
    EXPECT_EQ(l.batches[5].texture, shape);  // the shape itself takes the stencil back
    // The last pop covers Avatar's own square again: centre 500 less half of 100.
    EXPECT_EQ(Corner(l.batches[5]), glm::vec2(450, 450));
}

TEST_F(DrawList, TextsDrawTheirGlyphsInsideTheirRectangleFromTheAtlas) {
    GameObject* label = Box("Label", canvas, {{0, 0}, {0, 0}, {300, 300}, {200, 100}});
    auto* text = label->AddComponent<Text>();
    text->text = "Musei di Bergamo";
    text->fontSize = 30;
    Square("Next", canvas, {600, 300});
    Frame();
    const UiDrawList& l = Build();
    ASSERT_GT(l.QuadCount(), 1u);
    // Label was created before Next, so its glyphs come first in the list.
    EXPECT_EQ(l.batches.front().texture, GlyphAtlas());
    // Centre {300, 300} less half of 200 x 100 gives the lower-left corner {200, 250}.
    const Rect box{200, 250, 200, 100};
    // Stops one short, as the last quad belongs to Next and lies outside the box.
    for (std::uint32_t q = 0; q + 1 < l.QuadCount(); ++q) {
        for (int k = 0; k < 4; ++k) {
            const glm::vec2 p = l.vertices[q * 4 + k].position;
            // Half a pixel of tolerance on each side.
            EXPECT_TRUE(p.x >= box.x - 0.5f && p.x <= box.x + box.width + 0.5f &&
                        p.y >= box.y - 0.5f && p.y <= box.y + box.height + 0.5f)
                << "glyph corner " << p.x << "," << p.y;
        }
    }
}

// A label sized to its text by a fitter keeps its one line at every canvas scale: the text
// is laid out in the rectangle's units and only rasterised at the scale.
TEST_F(DrawList, ALabelSizedToItsTextKeepsItsLineAtEveryScale) {
    auto* scaler = canvas->AddComponent<CanvasScaler>();
    GameObject* label = Box("Label", canvas, {{0, 0}, {0, 0}, {300, 300}, {10, 10}});
    auto* text = label->AddComponent<Text>();
    text->text = "Accademia Carrara";
    auto* fit = label->AddComponent<ContentSizeFitter>();
    // The fitter replaces the 10 x 10 size given above; a text kept that narrow could not hold its
    // line.
    fit->horizontalFit = fit->verticalFit = FitMode::PreferredSize;
    for (int size = 11; size <= 17; ++size) {
        for (float scale : {1.f, 1.5f, 2.f, 2.5f}) {
            text->fontSize = size;
            scaler->scaleFactor = scale;
            Frame();
            const UiDrawList& l = Build();
            // Sixteen letters, one quad each; the space draws nothing.
            ASSERT_EQ(l.QuadCount(), 16u);
            // Start beyond any real coordinate, so the first vertex replaces both.
            float low = 1e9f, high = -1e9f;
            for (const UiVertex& v : l.vertices) {
                low = std::min(low, v.position.y);
                high = std::max(high, v.position.y);
            }
            // One line's glyphs stay within 1.3 times the font size in screen pixels, 21.45 for
            // size 11 at scale 1.5, while a second line would go past it.
            EXPECT_LT(high - low, 1.3f * static_cast<float>(size) * scale)
                << "two lines at size " << size << " scale " << scale;
        }
    }
}

TEST_F(DrawList, ASteadyFrameAllocatesNothing) {
    auto a = Sprite("a");
    GameObject* view = Square("View", canvas, {500, 500});
    view->AddComponent<RectMask2D>();
    // Every third row is untextured, which makes for several batches, and the rows from 620 up lie
    // wholly above the mask, so the skipping of hidden squares is exercised too.
    for (int i = 0; i < 20; ++i) Square("Row", view, {500, 400.f + 20.f * i}, i % 3 ? a : nullptr);
    GameObject* mask = Square("Mask", canvas, {200, 200}, a);
    mask->AddComponent<Mask>();
    Square("In", mask, {200, 200});
    GameObject* label = Box("Label", canvas, {{0, 0}, {0, 0}, {300, 300}, {200, 100}});
    label->AddComponent<RichText>()->text = "<b>Steady</b> frames allocate nothing";  // no SSO
    Frame();
    // Two builds come before the count starts, so that the buffers kept by the builder and the
    // list have grown to size. Only builds that reuse them are measured.
    Build();
    Build();
    const long before = vireo::bench::Allocations();
    for (int i = 0; i < 10; ++i) Build();
    EXPECT_EQ(vireo::bench::Allocations() - before, 0);
}

}  // namespace
}  // namespace engine
