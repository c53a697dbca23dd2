// The user interface drawn by the renderer's canvas pass, checked as pixel properties on a
// 200 x 200 frame cleared to black: shapes inside their rectangles, slices, fills, fades,
// order, clips, stencil masks, texts and world-space canvases in the 3D pass.
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/content/Texture.h"
#include "engine/core/Transform.h"
#include "engine/input/Screen.h"
#include "engine/render/Mesh.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/Mask.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Register.h"
#include "engine/ui/Text.h"
#include "tests/engine/gl/RenderFixture.h"

namespace vireo::test {
namespace {

using engine::GameObject;
using engine::Picture;

constexpr int kSize = 200;
const Rgba kBlack{0, 0, 0, 255}, kRed{255, 0, 0, 255}, kGreen{0, 255, 0, 255};

class CanvasDraw : public RenderFixture {
protected:
    void SetUp() override {
        RenderFixture::SetUp();
        engine::RegisterUiComponents();
        engine::Screen::SetSize(kSize, kSize);
        camera->backgroundColor = {0.f, 0.f, 0.f, 1.f};
        canvas = MakeCanvas("Canvas", 0);
    }

    GameObject* MakeCanvas(const std::string& name, int order) {
        GameObject* c = world->CreateObject(name);
        c->AddComponent<engine::RectTransform>();
        c->AddComponent<engine::Canvas>()->sortingOrder = order;
        return c;
    }
    // A rectangle from (x, y) (pixels from the bottom-left of its parent), w x h.
    GameObject* Box(const std::string& name, GameObject* parent, float x, float y, float w,
                    float h) {
        GameObject* o = world->CreateObject(name, &parent->GetTransform());
        auto* r = o->AddComponent<engine::RectTransform>();
        r->anchorMin = r->anchorMax = {0.f, 0.f};
        r->pivot = {0.f, 0.f};
        r->anchoredPosition = {x, y};
        r->sizeDelta = {w, h};
        return o;
    }
    engine::Image* ImageAt(const std::string& name, GameObject* parent, float x, float y, float w,
                           float h, engine::Color color) {
        auto* image = Box(name, parent, x, y, w, h)->AddComponent<engine::Image>();
        image->color = color;
        return image;
    }
    // A w x h texture from a function of the pixel (x, y from the bottom-left).
    static std::shared_ptr<engine::Texture> Pattern(int w, int h,
                                                    const std::function<Rgba(int, int)>& f) {
        std::vector<std::uint8_t> px(static_cast<std::size_t>(w) * h * 4);
        for (int y = 0; y < h; ++y) {
            for (int x = 0; x < w; ++x) {
                const Rgba c = f(x, h - 1 - y);  // stored rows from the top
                std::uint8_t* p = &px[(static_cast<std::size_t>(y) * w + x) * 4];
                p[0] = static_cast<std::uint8_t>(c.r), p[1] = static_cast<std::uint8_t>(c.g);
                p[2] = static_cast<std::uint8_t>(c.b), p[3] = static_cast<std::uint8_t>(c.a);
            }
        }
        auto t = std::make_shared<engine::Texture>("pattern", w, h, std::move(px));
        t->filter = engine::TextureFilter::Point;
        return t;
    }
    // Pixels in the rectangle matching the predicate.
    static int Count(const Picture& p, int x0, int y0, int x1, int y1,
                     const std::function<bool(Rgba)>& f) {
        int n = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) n += f(At(p, x, y));
        return n;
    }
    static bool Lit(Rgba c) { return c.r + c.g + c.b > 60; }
    Picture Shot(const std::string& name) {
        Picture p = Render();
        WritePng(p, "/tmp/vireo-canvas-" + name + ".png");
        return p;
    }

    GameObject* canvas = nullptr;
};

TEST_F(CanvasDraw, AnImageIsItsColourInsideItsRectangleAndTheClearColourOutside) {
    ImageAt("Red", canvas, 20, 30, 60, 40, {1, 0, 0, 1});  // pixels x 20..79, y 30..69
    const Picture p = Shot("image");
    ASSERT_EQ(p.width, kSize);
    for (auto [x, y] : {std::pair{20, 30}, {79, 30}, {20, 69}, {79, 69}, {50, 50}})
        EXPECT_TRUE(Near(At(p, x, y), kRed)) << x << "," << y;
    for (auto [x, y] : {std::pair{19, 50}, {80, 50}, {50, 29}, {50, 70}, {150, 150}})
        EXPECT_TRUE(Near(At(p, x, y), kBlack)) << x << "," << y;
}

TEST_F(CanvasDraw, ASlicedImageKeepsItsCornersUnscaled) {
    // An 8 x 8 sprite: a 2-pixel red frame around green.
    auto sprite = Pattern(8, 8, [](int x, int y) {
        const bool frame = x < 2 || y < 2 || x >= 6 || y >= 6;
        return frame ? kRed : kGreen;
    });
    auto* image = ImageAt("Panel", canvas, 20, 20, 160, 100, {1, 1, 1, 1});
    image->sprite = sprite;
    image->type = engine::ImageType::Sliced;
    image->spriteBorder = {2, 2, 2, 2};
    const Picture p = Shot("sliced");
    // The frame stays 2 pixels wide (stretched as a simple image it would be 40 wide).
    for (auto [x, y] : {std::pair{20, 20}, {21, 60}, {178, 60}, {100, 21}, {100, 118}})
        EXPECT_TRUE(Near(At(p, x, y), kRed)) << x << "," << y;
    for (auto [x, y] : {std::pair{22, 60}, {177, 60}, {100, 22}, {100, 117}, {25, 25}})
        EXPECT_TRUE(Near(At(p, x, y), kGreen)) << x << "," << y;
}

TEST_F(CanvasDraw, AFilledImageAtAQuarterCoversAQuarter) {
    auto* image = ImageAt("Bar", canvas, 0, 0, 200, 100, {1, 1, 1, 1});
    image->type = engine::ImageType::Filled;
    image->fillMethod = engine::FillMethod::Horizontal;
    image->fillAmount = 0.25f;
    const Picture p = Shot("filled");
    EXPECT_NEAR(Count(p, 0, 0, kSize, kSize, Lit), 50 * 100, 100);
    EXPECT_TRUE(Lit(At(p, 49, 50)));
    EXPECT_FALSE(Lit(At(p, 51, 50)));
}

TEST_F(CanvasDraw, AFadeGroupAtHalfOverBlackGivesHalfTheColour) {
    GameObject* panel = Box("Panel", canvas, 0, 0, 200, 200);
    panel->AddComponent<engine::CanvasGroup>()->alpha = 0.5f;
    ImageAt("White", panel, 50, 50, 100, 100, {1, 1, 1, 1});
    ImageAt("Orange", panel, 0, 0, 40, 40, {1.f, 0.6f, 0.f, 0.8f});
    const Picture p = Shot("fade");
    EXPECT_TRUE(Near(At(p, 100, 100), {128, 128, 128, 255}, 2));
    // Straight alpha 0.8 x 0.5 = 0.4: 255 x 0.4 = 102, 153 x 0.4 = 61.
    EXPECT_TRUE(Near(At(p, 20, 20), {102, 61, 0, 255}, 2));
}

TEST_F(CanvasDraw, TheCanvasWithTheHigherSortingOrderIsOnTop) {
    GameObject* front = MakeCanvas("Front", 3);  // made before the other: order, not hierarchy
    GameObject* back = MakeCanvas("Back", 1);
    ImageAt("Green", front, 50, 50, 100, 100, {0, 1, 0, 1});
    ImageAt("Red", back, 0, 0, 200, 200, {1, 0, 0, 1});
    const Picture p = Shot("order");
    EXPECT_TRUE(Near(At(p, 100, 100), kGreen));
    EXPECT_TRUE(Near(At(p, 10, 10), kRed));
}

TEST_F(CanvasDraw, ARectMaskClipsItsChildToItsRectangle) {
    GameObject* view = Box("View", canvas, 50, 50, 100, 60);  // x 50..149, y 50..109
    view->AddComponent<engine::RectMask2D>();
    ImageAt("Row", view, -30, 20, 200, 20, {1, 0, 0, 1});  // x 20..219 before the clip
    const Picture p = Shot("rectmask");
    EXPECT_TRUE(Near(At(p, 50, 80), kRed));
    EXPECT_TRUE(Near(At(p, 149, 80), kRed));
    EXPECT_TRUE(Near(At(p, 49, 80), kBlack));
    EXPECT_TRUE(Near(At(p, 150, 80), kBlack));
    EXPECT_EQ(Count(p, 0, 0, kSize, kSize, Lit), 100 * 20);
}

TEST_F(CanvasDraw, AMaskShowsItsChildrenOnlyWhereItsShapeIs) {
    // A disc: opaque inside radius 16 of a 32 x 32 sprite, transparent outside.
    auto disc = Pattern(32, 32, [](int x, int y) {
        const float dx = x + 0.5f - 16.f, dy = y + 0.5f - 16.f;
        return dx * dx + dy * dy < 256.f ? Rgba{255, 255, 255, 255} : Rgba{0, 0, 0, 0};
    });
    disc->filter = engine::TextureFilter::Bilinear;
    auto* shape = ImageAt("Avatar", canvas, 50, 50, 100, 100, {1, 1, 1, 1});
    shape->sprite = disc;
    shape->GetGameObject().AddComponent<engine::Mask>()->showMaskGraphic = false;
    ImageAt("Picture", &shape->GetGameObject(), 0, 0, 100, 100, {1, 0, 0, 1});
    ImageAt("After", canvas, 0, 0, 20, 20, {0, 1, 0, 1});
    const Picture p = Shot("mask");
    EXPECT_TRUE(Near(At(p, 100, 100), kRed));
    EXPECT_TRUE(Near(At(p, 52, 52), kBlack));  // the square's corner, outside the disc
    EXPECT_TRUE(Near(At(p, 147, 147), kBlack));
    EXPECT_TRUE(Near(At(p, 10, 10), kGreen));  // after the mask: no stencil left
    // The disc's area: pi r^2 with r = 50 pixels (within 3%).
    EXPECT_NEAR(Count(p, 40, 40, 160, 160, [](Rgba c) { return c.r > 128; }), 3.14159 * 2500, 240);
}

TEST_F(CanvasDraw, ATextsGlyphsLieInsideItsRectangleAndALongerTextWrapsToMoreLines) {
    auto* text = Box("Label", canvas, 20, 100, 160, 80)->AddComponent<engine::Text>();
    text->text = "Bergamo";
    text->fontSize = 20;
    text->color = {1, 1, 1, 1};
    auto rowsWithInk = [](const Picture& p) {
        int rows = 0;
        for (int y = 0; y < kSize; ++y) rows += Count(p, 0, y, kSize, y + 1, Lit) > 0;
        return rows;
    };
    const Picture one = Shot("text");
    const int ink = Count(one, 0, 0, kSize, kSize, Lit);
    EXPECT_GT(ink, 100);
    EXPECT_EQ(Count(one, 20, 100, 180, 180, Lit), ink);  // every lit pixel in the rectangle
    const int oneLine = rowsWithInk(one);

    text->text = "Bergamo Alta e Bergamo Bassa";
    const Picture wrapped = Shot("text-wrapped");
    EXPECT_EQ(Count(wrapped, 20, 100, 180, 180, Lit), Count(wrapped, 0, 0, kSize, kSize, Lit));
    EXPECT_GT(rowsWithInk(wrapped), oneLine + 10);
}

TEST_F(CanvasDraw, AWorldSpaceCanvasIsDrawnInTheSceneBehindNearerObjects) {
    // The fixture's camera: orthographic, half-height 1, at z = -5; 100 pixels a world unit.
    canvas->SetActive(false);
    GameObject* board = MakeCanvas("Board", 0);
    board->GetComponent<engine::Canvas>()->renderMode = engine::RenderMode::WorldSpace;
    engine::RectTransform* br = engine::RectOf(*board);
    br->sizeDelta = {100, 100};
    board->GetTransform().SetPosition({0.f, 0.f, 0.f});
    board->GetTransform().SetLocalScale(glm::vec3(0.01f));  // 1 x 1 world units
    ImageAt("Red", board, 0, 0, 100, 100, {1, 0, 0, 1});    // fills the board
    // A green quad nearer the camera over the board's left half.
    AddMesh(engine::Mesh::Quad(), ColorMaterial("Unlit/Color", {0, 1, 0, 1}), {-0.25f, 0, -1},
            {0.5f, 1.f, 1.f});
    // And one behind it, which the board hides.
    AddMesh(engine::Mesh::Quad(), ColorMaterial("Unlit/Color", {0, 0, 1, 1}), {0.5f, 0, 1},
            {1.f, 0.2f, 1.f});
    const Picture p = Shot("world");
    EXPECT_TRUE(Near(At(p, 75, 100), kGreen));             // x 50..99: the nearer quad
    EXPECT_TRUE(Near(At(p, 125, 100), kRed));              // x 100..149: the board
    EXPECT_TRUE(Near(At(p, 145, 100), kRed));              // over the farther quad
    EXPECT_TRUE(Near(At(p, 175, 100), {0, 0, 255, 255}));  // the far quad beyond the board
    EXPECT_TRUE(Near(At(p, 125, 130), kRed));
    EXPECT_TRUE(Near(At(p, 125, 170), kBlack));

    // A camera that does not see the board's layer does not draw it.
    board->SetLayer(5);
    camera->cullingMask = ~(1u << 5);
    const Picture hidden = Shot("world-hidden");
    EXPECT_TRUE(Near(At(hidden, 125, 130), kBlack));
    EXPECT_TRUE(Near(At(hidden, 125, 100), {0, 0, 255, 255}));  // the far quad, no longer hidden
}

TEST_F(CanvasDraw, AScreenSpaceCameraCanvasCoversTheViewAtItsPlaneDistance) {
    // The fixture's camera: orthographic, at z = -5; the canvas's plane at z = -3.
    auto* c = canvas->GetComponent<engine::Canvas>();
    c->renderMode = engine::RenderMode::ScreenSpaceCamera;
    c->worldCamera = camera;
    c->planeDistance = 2.f;
    ImageAt("Red", canvas, 0, 0, 100, 200, {1, 0, 0, 1});  // the left half, in screen pixels
    // A green quad nearer the camera than the plane, over the lower-left quarter; a blue one
    // beyond it, over the left half's top.
    AddMesh(engine::Mesh::Quad(), ColorMaterial("Unlit/Color", {0, 1, 0, 1}), {-0.5f, -0.5f, -4},
            {1.f, 1.f, 1.f});
    AddMesh(engine::Mesh::Quad(), ColorMaterial("Unlit/Color", {0, 0, 1, 1}), {-0.5f, 0.5f, 0},
            {1.f, 1.f, 1.f});
    const Picture p = Shot("camera-canvas");
    EXPECT_TRUE(Near(At(p, 50, 50), kGreen));  // nearer than the canvas
    EXPECT_TRUE(Near(At(p, 50, 150), kRed));   // the canvas over the farther quad
    EXPECT_TRUE(Near(At(p, 0, 100), kRed));    // its edges at the view's edges
    EXPECT_TRUE(Near(At(p, 99, 199), kRed));
    EXPECT_TRUE(Near(At(p, 100, 150), kBlack));
}

TEST_F(CanvasDraw, AWorldSpaceCanvasClipsInItsOwnPlane) {
    // A board of 100 x 100 units at 1 cm a unit, turned 30 degrees about the vertical axis:
    // its clip is tested in the board's plane (no screen rectangle fits a turned board).
    canvas->SetActive(false);
    GameObject* board = MakeCanvas("Board", 0);
    board->GetComponent<engine::Canvas>()->renderMode = engine::RenderMode::WorldSpace;
    engine::RectOf(*board)->sizeDelta = {100, 100};
    board->GetTransform().SetLocalEulerAngles({0.f, 30.f, 0.f});
    board->GetTransform().SetLocalScale(glm::vec3(0.01f));
    GameObject* view = Box("View", board, 0, 0, 50, 100);  // the board's left half
    view->AddComponent<engine::RectMask2D>();
    ImageAt("Red", view, 0, 0, 100, 100, {1, 0, 0, 1});
    const Picture p = Shot("world-clip");
    // The board's middle line is at x = 0: 100 pixels; its half width is 50 cos 30 = 43 px.
    EXPECT_TRUE(Near(At(p, 60, 100), kRed));
    EXPECT_TRUE(Near(At(p, 97, 100), kRed));
    EXPECT_TRUE(Near(At(p, 103, 100), kBlack));  // clipped away
    EXPECT_TRUE(Near(At(p, 140, 100), kBlack));
    EXPECT_TRUE(Near(At(p, 50, 100), kBlack));  // beyond the board's turned edge (57)
}

TEST_F(CanvasDraw, OverlappingWorldSpaceCanvasesDrawTheFarthestFirst) {
    canvas->SetActive(false);
    auto board = [&](const std::string& name, float z, engine::Color color) {
        GameObject* b = MakeCanvas(name, 0);
        b->GetComponent<engine::Canvas>()->renderMode = engine::RenderMode::WorldSpace;
        engine::RectOf(*b)->sizeDelta = {100, 100};
        b->GetTransform().SetPosition({0.f, 0.f, z});
        b->GetTransform().SetLocalScale(glm::vec3(0.01f));
        ImageAt("Fill", b, 0, 0, 100, 100, color);
        return b;
    };
    board("Near", -1.f, {1, 0, 0, 1});  // first in the hierarchy, nearer the camera
    board("Far", 1.f, {0, 1, 0, 1});
    EXPECT_TRUE(Near(At(Shot("world-order"), 100, 100), kRed));
}

}  // namespace
}  // namespace vireo::test
