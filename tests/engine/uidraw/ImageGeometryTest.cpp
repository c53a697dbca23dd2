// The quads of each image shape, in the image's own space: what they cover and which part
// of the sprite they show.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "engine/content/Texture.h"
#include "engine/ui/Image.h"
#include "engine/uidraw/ImageGeometry.h"

namespace engine {
namespace {

// Makes the quads of one image directly from a rectangle, with no world, canvas or frame, and
// checks positions, texture coordinates and area. Quads collects the vertices; Area sums their
// triangles and Covers tests single points, so a fill can be checked without fixing how it is cut
// into quads. Sprite's pixels are all white, four bytes each, because only its width and height
// matter here.
std::shared_ptr<Texture> Sprite(int w, int h) {
    return std::make_shared<Texture>("sprite", w, h,
                                     std::vector<std::uint8_t>(std::size_t(w) * h * 4, 255));
}

// The default ScreenMap leaves coordinates as they are, so the results can be compared in the
// image's own units.
std::vector<UiVertex> Quads(const Image& image, const Rect& rect) {
    std::vector<UiVertex> v;
    UiQuadWriter w{v, ScreenMap{}};
    AppendImageQuads(image, rect, w);
    return v;
}

// The area the quads cover (each quad two triangles: 0 1 2 and 2 3 0).
float Area(const std::vector<UiVertex>& v) {
    // Half the cross product without its sign, so winding does not matter. Quads that overlap
    // count twice and would push the sum up.
    auto tri = [](glm::vec2 a, glm::vec2 b, glm::vec2 c) {
        return 0.5f * std::fabs((b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x));
    };
    float area = 0.f;
    for (std::size_t i = 0; i + 3 < v.size(); i += 4) {
        area += tri(v[i].position, v[i + 1].position, v[i + 2].position) +
                tri(v[i + 2].position, v[i + 3].position, v[i].position);
    }
    return area;
}

// A point is inside when it is not on opposite sides of two edges. This holds for either winding,
// and a point exactly on an edge counts as inside, because a zero sets neither flag.
bool InTriangle(glm::vec2 p, glm::vec2 a, glm::vec2 b, glm::vec2 c) {
    auto side = [](glm::vec2 p, glm::vec2 a, glm::vec2 b) {
        return (b.x - a.x) * (p.y - a.y) - (b.y - a.y) * (p.x - a.x);
    };
    // Without this, points in line with a collapsed triangle would count as inside, and so would
    // every point if its three corners coincided.
    if (side(c, a, b) == 0.f) return false;  // no area (the last half of a fan's quad)
    const float d1 = side(p, a, b), d2 = side(p, b, c), d3 = side(p, c, a);
    const bool neg = d1 < 0 || d2 < 0 || d3<0, pos = d1> 0 || d2 > 0 || d3 > 0;
    return !(neg && pos);
}

// False for an empty list, which the empty fill case relies on.
bool Covers(const std::vector<UiVertex>& v, glm::vec2 p) {
    for (std::size_t i = 0; i + 3 < v.size(); i += 4) {
        if (InTriangle(p, v[i].position, v[i + 1].position, v[i + 2].position) ||
            InTriangle(p, v[i + 2].position, v[i + 3].position, v[i].position))
            return true;
    }
    return false;
}

// The origin of such a rectangle is the image's pivot, here the lower-left corner.
const Rect kSquare{0.f, 0.f, 100.f, 100.f};

TEST(ImageGeometry, SimpleCoversItsRectangleAndTheWholeSprite) {
    Image image;
    image.sprite = Sprite(4, 4);
    const auto v = Quads(image, {-50.f, -20.f, 100.f, 40.f});
    ASSERT_EQ(v.size(), 4u);
    EXPECT_EQ(v[0].position, glm::vec2(-50.f, -20.f));
    // Vertex 2 is the corner opposite vertex 0: -50 + 100 and -20 + 40.
    EXPECT_EQ(v[2].position, glm::vec2(50.f, 20.f));
    // Texture coordinates are y-up: the lower-left corner shows the picture's lower left.
    EXPECT_EQ(v[0].uv, glm::vec2(0.f, 0.f));
    EXPECT_EQ(v[2].uv, glm::vec2(1.f, 1.f));
}

TEST(ImageGeometry, PreserveAspectFitsTheSpriteAboutThePivot) {
    Image image;
    image.sprite = Sprite(200, 100);  // 2:1
    // The full width of 100 at 2:1 needs a height of 50. The spare 50 is split by the pivot: all
    // of it above for a pivot at the bottom, 25 on each side for one in the middle.
    image.preserveAspect = true;
    // A 100 x 100 rectangle with its pivot at the lower-left corner: 100 x 50 at the bottom.
    EXPECT_EQ(ImageDrawRect(image, kSquare), (Rect{0.f, 0.f, 100.f, 50.f}));
    // Pivot in the middle: centred.
    EXPECT_EQ(ImageDrawRect(image, {-50.f, -50.f, 100.f, 100.f}),
              (Rect{-50.f, -25.f, 100.f, 50.f}));
    image.preserveAspect = false;
    EXPECT_EQ(ImageDrawRect(image, kSquare), kSquare);
}

TEST(ImageGeometry, SlicedKeepsItsBordersUnscaled) {
    Image image;
    image.sprite = Sprite(32, 32);
    image.type = ImageType::Sliced;
    image.spriteBorder = {8.f, 4.f, 8.f, 12.f};  // left, bottom, right, top
    const auto v = Quads(image, {0.f, 0.f, 300.f, 100.f});
    // Three by three parts of four vertices each, row by row from the lower left, so part 8 is the
    // upper right.
    ASSERT_EQ(v.size(), 9u * 4);
    // The lower-left part: 8 x 4 units showing the sprite's 8 x 4 corner pixels.
    EXPECT_EQ(v[0].position, glm::vec2(0.f, 0.f));
    EXPECT_EQ(v[2].position, glm::vec2(8.f, 4.f));
    EXPECT_EQ(v[2].uv, glm::vec2(8.f / 32, 4.f / 32));
    // The upper-right part: 8 x 12, ending at the rectangle's corner.
    const UiVertex* last = &v[8 * 4];
    // 300 - 8 and 100 - 12.
    EXPECT_EQ(last[0].position, glm::vec2(292.f, 88.f));
    EXPECT_EQ(last[2].position, glm::vec2(300.f, 100.f));
    // The full area shows that the stretched middle part is drawn as well.
    EXPECT_FLOAT_EQ(Area(v), 300.f * 100.f);

    // Borders wider than the rectangle shrink in proportion: nothing is left in the middle.
    const auto small = Quads(image, {0.f, 0.f, 8.f, 100.f});
    EXPECT_FLOAT_EQ(Area(small), 8.f * 100.f);
    // Borders of 8 + 8 in a width of 8 are halved to 4 each. The heights, 4 + 12, fit into 100, so
    // the bottom border keeps its 4.
    EXPECT_EQ(small[2].position, glm::vec2(4.f, 4.f));
}

TEST(ImageGeometry, TiledRepeatsTheSpriteAndCropsTheLastTiles) {
    Image image;
    image.sprite = Sprite(40, 30);
    image.type = ImageType::Tiled;
    const auto v = Quads(image, {0.f, 0.f, 100.f, 60.f});
    ASSERT_EQ(v.size(), 3u * 2 * 4);  // 2.5 tiles wide, 2 high
    EXPECT_FLOAT_EQ(Area(v), 100.f * 60.f);
    const UiVertex* cropped = &v[2 * 4];  // the third tile of the first row
    EXPECT_EQ(cropped[2].position, glm::vec2(100.f, 30.f));
    // The third tile starts at 80 and is cut at 100, showing 20 of the sprite's 40 pixels.
    EXPECT_FLOAT_EQ(cropped[2].uv.x, 0.5f);

    // A tiny sprite over a large rectangle makes at most kMaxTiles tiles.
    image.sprite = Sprite(1, 1);
    const auto many = Quads(image, {0.f, 0.f, 1000.f, 1000.f});
    EXPECT_LE(many.size() / 4, std::size_t(kMaxTiles));
    // The area must still be whole: under the limit the tiles grow and do not leave part of the
    // rectangle bare.
    EXPECT_NEAR(Area(many), 1000.f * 1000.f, 100.f);  // float sums of 4096 tiles
}

// What origin means depends on the method: 1 is the right for Horizontal, the top for Vertical and
// the left for Radial180. The two points tell apart fills of equal area that start elsewhere or
// turn the other way.
struct FillCase {
    const char* name;
    FillMethod method;
    int origin;
    bool clockwise;
    float amount;
    float area;  // fraction of the square
    glm::vec2 inside, outside;
};

TEST(ImageGeometry, FillsCoverTheirShareFromTheirOrigin) {
    // The radial amounts are chosen so that area and amount agree, with sweeps ending towards a
    // corner or the middle of a side. That does not hold in general: a third of Radial90 is 30
    // degrees and covers about 0.289 of the square. Clockwise from the bottom runs towards the
    // left, so a quarter of Radial360 covers the lower-left part, {25, 25}.
    const FillCase cases[] = {
        {"horizontal from the left",
         FillMethod::Horizontal,
         0,
         true,
         0.25f,
         0.25f,
         {10, 50},
         {30, 50}},
        {"horizontal from the right",
         FillMethod::Horizontal,
         1,
         true,
         0.25f,
         0.25f,
         {90, 50},
         {70, 50}},
        {"vertical from the bottom", FillMethod::Vertical, 0, true, 0.5f, 0.5f, {50, 40}, {50, 60}},
        {"vertical from the top", FillMethod::Vertical, 1, true, 0.5f, 0.5f, {50, 60}, {50, 40}},
        {"radial 90, lower left, clockwise",
         FillMethod::Radial90,
         0,
         true,
         0.5f,
         0.5f,
         {10, 90},
         {90, 10}},
        {"radial 90, lower left, anticlockwise",
         FillMethod::Radial90,
         0,
         false,
         0.5f,
         0.5f,
         {90, 10},
         {10, 90}},
        {"radial 90, upper right, clockwise",
         FillMethod::Radial90,
         2,
         true,
         0.5f,
         0.5f,
         {90, 10},
         {10, 90}},
        {"radial 180, bottom, clockwise",
         FillMethod::Radial180,
         0,
         true,
         0.5f,
         0.5f,
         {10, 10},
         {90, 10}},
        {"radial 180, left, anticlockwise",
         FillMethod::Radial180,
         1,
         false,
         0.5f,
         0.5f,
         {10, 10},
         {10, 90}},
        {"radial 360, bottom, clockwise, a quarter",
         FillMethod::Radial360,
         0,
         true,
         0.25f,
         0.25f,
         {25, 25},
         {75, 25}},
        {"radial 360, bottom, anticlockwise, a quarter",
         FillMethod::Radial360,
         0,
         false,
         0.25f,
         0.25f,
         {75, 25},
         {25, 25}},
        {"radial 360, top, clockwise, an eighth",
         FillMethod::Radial360,
         2,
         true,
         0.125f,
         0.125f,
         {90, 95},
         {10, 95}},
        {"radial 360, three quarters",
         FillMethod::Radial360,
         0,
         true,
         0.75f,
         0.75f,
         {75, 75},
         {75, 25}},
        {"radial 360, full", FillMethod::Radial360, 0, true, 1.f, 1.f, {75, 25}, {150, 50}},
        {"empty", FillMethod::Radial360, 0, true, 0.f, 0.f, {200, 200}, {50, 50}},
    };
    for (const FillCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Built afresh for each case and given no sprite; its texture coordinates still run from 0
        // to 1 across the rectangle.
        Image image;
        image.type = ImageType::Filled;
        image.fillMethod = c.method;
        image.fillOrigin = c.origin;
        image.fillClockwise = c.clockwise;
        image.fillAmount = c.amount;
        const auto v = Quads(image, kSquare);
        EXPECT_NEAR(Area(v), c.area * 100.f * 100.f, 1.f);
        // An empty fill covers no point, so its inside value is only a filler.
        if (c.amount > 0.f) {
            EXPECT_TRUE(Covers(v, c.inside));
        }
        // The full fill covers the whole square, so its outside point, {150, 50}, lies beyond it.
        EXPECT_FALSE(Covers(v, c.outside));
        // The sprite follows the positions (the fill shows the part of it that lies there).
        for (const UiVertex& p : v) {
            EXPECT_NEAR(p.uv.x, p.position.x / 100.f, 1e-5f);
            EXPECT_NEAR(p.uv.y, p.position.y / 100.f, 1e-5f);
        }
    }
}

TEST(ImageGeometry, RawImageShowsItsUvRect) {
    RawImage raw;
    raw.uvRect = {0.25f, 0.5f, 0.5f, 0.5f};
    std::vector<UiVertex> v;
    UiQuadWriter w{v, ScreenMap{{10.f, 20.f}, {2.f, 2.f}}};
    AppendRawImageQuads(raw, {0.f, 0.f, 10.f, 10.f}, w);
    ASSERT_EQ(v.size(), 4u);
    EXPECT_EQ(v[0].position, glm::vec2(10.f, 20.f));  // mapped onto the canvas plane
    // Scaled by 2, then moved by {10, 20}: the corner {10, 10} lands on {30, 40}.
    EXPECT_EQ(v[2].position, glm::vec2(30.f, 40.f));
    EXPECT_EQ(v[0].uv, glm::vec2(0.25f, 0.5f));
    // The far corner is position plus size: 0.25 + 0.5 and 0.5 + 0.5.
    EXPECT_EQ(v[2].uv, glm::vec2(0.75f, 1.f));
}

TEST(ImageGeometry, PackColorMultipliesAlphaOnly) {
    // The second argument scales alpha alone: 1 x 0.5 x 255 = 127.5, rounded to 128.
    EXPECT_EQ(PackColor({1.f, 0.5f, 0.f, 1.f}, 0.5f),
              (std::array<std::uint8_t, 4>{255, 128, 0, 128}));
    // Channels outside 0..1 are clamped and do not wrap round: 2 becomes 255 and -1 becomes 0.
    // Alpha is 0.5 x 0.5 x 255 = 63.75, rounded to 64.
    EXPECT_EQ(PackColor({2.f, -1.f, 0.f, 0.5f}, 0.5f),
              (std::array<std::uint8_t, 4>{255, 0, 0, 64}));
}

}  // namespace
}  // namespace engine
