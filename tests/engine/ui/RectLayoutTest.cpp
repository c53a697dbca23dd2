// Rectangles: anchors, pivots, offsets and scales to screen pixels; the canvas scaler; the
// layout groups' sizing and stacking, checked through the rows' on-screen corners.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "engine/ui/Layout.h"
#include "engine/ui/UiNode.h"
#include "tests/engine/ui/UiTestKit.h"

namespace engine {
namespace {

using test::Placement;

// Places rectangles on a 1000x2000 screen, with y pointing up from the lower left corner, and
// compares where they land with figures worked out by hand. The first tests read a RectTransform
// straight after it is set, so they need no frame. The layout-group tests must first run Frame or
// Canvas::ForceUpdateCanvases, because the groups write their children's rectangles only in a
// layout pass. Most tables reuse one object for all their cases, so each case sets every field it
// depends on. The last test instead lets its changes pile up, and checks that ordinary frames and
// forced passes agree after each one.
struct Rects : test::UiTest {};

// Compares field by field with a tolerance of a thousandth of a pixel, since the values come out
// of float sums. The label tells table cases apart when one fails.
void ExpectRect(const Rect& got, const Rect& want, const std::string& what) {
    EXPECT_NEAR(got.x, want.x, 1e-3) << what;
    EXPECT_NEAR(got.y, want.y, 1e-3) << what;
    EXPECT_NEAR(got.width, want.width, 1e-3) << what;
    EXPECT_NEAR(got.height, want.height, 1e-3) << what;
}

TEST_F(Rects, AnchorsPivotsAndOffsetsPlaceRectanglesOnTheScreen) {
    struct Case {
        const char* what;
        Placement place;
        Rect screen;
    };
    // A placement reads: lower anchor, upper anchor, anchored position, size delta, pivot. Size is
    // the anchor span plus the size delta, and the anchored position moves the pivot from its
    // reference point between the anchors. In the last case the anchors span 250 to 750, so the
    // width is 500 + 20 = 520. The pivot sits at 500 + 10 = 510, and the left edge at 510 - 260 =
    // 250.
    const std::vector<Case> cases = {
        {"defaults: centred 100x100", {}, {450, 950, 100, 100}},
        {"stretched over the canvas", {{0, 0}, {1, 1}, {0, 0}, {0, 0}}, {0, 0, 1000, 2000}},
        {"bottom bar", {{0, 0}, {1, 0}, {0, 0}, {0, 180}, {0.5f, 0}}, {0, 0, 1000, 180}},
        {"top-right corner, inset",
         {{1, 1}, {1, 1}, {-10, -20}, {200, 100}, {1, 1}},
         {790, 1880, 200, 100}},
        {"stretched, shrunk by the size delta",
         {{0, 0}, {1, 1}, {0, 0}, {-100, -200}},
         {50, 100, 900, 1800}},
        {"pivot off centre moves the anchored point",
         {{0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {100, 100}, {0, 0}},
         {500, 1000, 100, 100}},
        {"anchor span plus size",
         {{0.25f, 0.5f}, {0.75f, 0.5f}, {10, 0}, {20, 50}},
         {250, 975, 520, 50}},
    };
    for (const Case& c : cases) {
        GameObject* o = Box(c.what, canvas, c.place);
        ExpectRect(RectOf(*o)->ScreenRect(), c.screen, c.what);
        // The local rectangle is the same size, around the pivot.
        const Rect local = RectOf(*o)->GetRect();
        EXPECT_NEAR(local.width, c.screen.width, 1e-3) << c.what;
        // The pivot is the local origin, so the left edge lies at minus the pivot's share of the
        // width: -50 for a centred 100-unit box, 0 for a pivot at the left edge.
        EXPECT_NEAR(local.x, -c.place.pivot.x * c.screen.width, 1e-3) << c.what;
    }
}

TEST_F(Rects, NestingScalesOffsetsAndCornersAgree) {
    // The pivot is the upper right corner, held at (990, 1980), so the box covers x 790 to 990 and
    // y 1880 to 1980.
    GameObject* corner = Box("Corner", canvas, {{1, 1}, {1, 1}, {-10, -20}, {200, 100}, {1, 1}});
    GameObject* inner = Box("Inner", corner, {{0, 0}, {1, 1}, {0, 0}, {-20, -20}});
    ExpectRect(RectOf(*inner)->ScreenRect(), {800, 1890, 180, 80}, "inner");

    // The object's scale shrinks it about its pivot (here the corner's upper right).
    corner->GetTransform().SetLocalScale({0.5f, 0.5f, 1.f});
    // Halved about (990, 1980), the 200x100 box becomes 100x50 and its lower left corner moves to
    // (890, 1930).
    ExpectRect(RectOf(*corner)->ScreenRect(), {890, 1930, 100, 50}, "scaled");
    // The child has no scale of its own but inherits the parent's: its 10-unit inset becomes 5
    // pixels and its 180x80 becomes 90x40.
    ExpectRect(RectOf(*inner)->ScreenRect(), {895, 1935, 90, 40}, "inside the scaled");
    const auto c = RectOf(*inner)->GetWorldCorners();
    EXPECT_EQ(c[0], glm::vec2(895, 1935));  // lower left, upper left, upper right, lower right
    EXPECT_EQ(c[1], glm::vec2(895, 1975));
    EXPECT_EQ(c[2], glm::vec2(985, 1975));
    EXPECT_EQ(c[3], glm::vec2(985, 1935));
    // (940, 1955) is the middle of the scaled inner box, 895 + 45 and 1935 + 20. With a centred
    // pivot that is local x 0, and the way back must return the same screen point.
    const glm::vec2 local = RectOf(*inner)->ScreenToLocal({940, 1955});
    EXPECT_NEAR(local.x, 0.f, 1e-4);
    EXPECT_EQ(RectOf(*inner)->LocalToScreen(local), glm::vec2(940, 1955));
    // A zero scale on one axis of the parent flattens the child as well, so its area is 0 although
    // its own size is unchanged.
    corner->GetTransform().SetLocalScale({0.f, 1.f, 1.f});
    EXPECT_EQ(RectOf(*inner)->ScreenRect().Area(), 0.f);

    // Offsets: setting one corner keeps the other.
    GameObject* page = Box("Page", canvas, {{0, 0}, {1, 1}, {0, 0}, {0, 0}});
    RectTransform* r = RectOf(*page);
    // The upper corner is set first and must survive the setting of the lower one. The top edge
    // ends at 2000 - 310 = 1690 and the bottom at 180, which leaves a height of 1510.
    r->SetOffsetMax({0, -310});
    r->SetOffsetMin({0, 180});
    EXPECT_EQ(r->OffsetMin(), glm::vec2(0, 180));
    EXPECT_EQ(r->OffsetMax(), glm::vec2(0, -310));
    ExpectRect(r->ScreenRect(), {0, 180, 1000, 1510}, "page between the bars");
    // The anchors still stretch over the full 1000, so a width of 400 needs a size delta of -600.
    // The centre stays at 500 because the pivot is in the middle and does not move.
    r->SetSizeWithCurrentAnchors(RectAxis::Horizontal, 400);
    EXPECT_NEAR(r->ScreenRect().width, 400, 1e-3);
    EXPECT_NEAR(r->ScreenRect().Center().x, 500, 1e-3);
    // Measured from the parent's top edge whatever the anchors were before: the box covers y 1940
    // to 1990.
    r->SetInsetAndSizeFromParentEdge(RectEdge::Top, 10, 50);
    EXPECT_NEAR(r->ScreenRect().y, 2000 - 10 - 50, 1e-3);
    EXPECT_NEAR(r->ScreenRect().height, 50, 1e-3);
}

// The factor is the screen size divided by the reference size. For a 2000x2000 reference, width
// gives 0.5 and height gives 1. Expand takes the smaller of the two and Shrink the larger, while a
// match of 0 follows width and 1 follows height. A zero reference width or a zero constant factor
// yields 1, so the canvas never collapses or divides by zero in these cases.
TEST_F(Rects, CanvasScalerFactors) {
    struct Case {
        ScaleMode mode;
        ScreenMatchMode match;
        float matchWidthOrHeight;
        glm::vec2 reference;
        float constant;
        float expected;
    };
    // The screen is 1000x2000.
    const std::vector<Case> cases = {
        {ScaleMode::ConstantPixelSize, ScreenMatchMode::MatchWidthOrHeight, 0, {800, 600}, 1, 1},
        {ScaleMode::ConstantPixelSize,
         ScreenMatchMode::MatchWidthOrHeight,
         0,
         {800, 600},
         2.5f,
         2.5f},
        {ScaleMode::ScaleWithScreenSize, ScreenMatchMode::MatchWidthOrHeight, 0, {500, 1000}, 1, 2},
        {ScaleMode::ScaleWithScreenSize,
         ScreenMatchMode::MatchWidthOrHeight,
         0,
         {2000, 2000},
         1,
         0.5f},
        {ScaleMode::ScaleWithScreenSize,
         ScreenMatchMode::MatchWidthOrHeight,
         1,
         {2000, 2000},
         1,
         1},
        // Between width (0.5) and height (1) in log space: 2^(-0.5).
        {ScaleMode::ScaleWithScreenSize,
         ScreenMatchMode::MatchWidthOrHeight,
         0.5f,
         {2000, 2000},
         1,
         0.70710678f},
        {ScaleMode::ScaleWithScreenSize, ScreenMatchMode::Expand, 0, {2000, 2000}, 1, 0.5f},
        {ScaleMode::ScaleWithScreenSize, ScreenMatchMode::Shrink, 0, {2000, 2000}, 1, 1},
        {ScaleMode::ScaleWithScreenSize, ScreenMatchMode::MatchWidthOrHeight, 0, {0, 1000}, 1, 1},
        {ScaleMode::ConstantPixelSize, ScreenMatchMode::MatchWidthOrHeight, 0, {800, 600}, 0, 1},
    };
    auto* scaler = canvas->AddComponent<CanvasScaler>();
    // One scaler serves all the cases, so all five fields are written each time and nothing
    // carries over from the case before.
    for (const Case& c : cases) {
        scaler->uiScaleMode = c.mode;
        scaler->screenMatchMode = c.match;
        scaler->matchWidthOrHeight = c.matchWidthOrHeight;
        scaler->referenceResolution = c.reference;
        scaler->scaleFactor = c.constant;
        EXPECT_NEAR(canvas->GetComponent<Canvas>()->ScaleFactor(), c.expected, 1e-5);
    }
    // At scale 2 the canvas is 500x1000 units, and a 100-unit box is 200 pixels.
    scaler->uiScaleMode = ScaleMode::ScaleWithScreenSize;
    scaler->screenMatchMode = ScreenMatchMode::MatchWidthOrHeight;
    // The reference has the screen's own proportions, so width and height both give a factor of 2.
    // The constant factor of 0 left by the last case plays no part in this mode.
    scaler->referenceResolution = {500, 1000};
    EXPECT_EQ(RectOf(*canvas)->GetRect().Size(), glm::vec2(500, 1000));
    // GetRect is in canvas units and ScreenRect in pixels, so both the position (50 to 100) and
    // the size (100 to 200) double.
    GameObject* box = Box("Box", canvas, {{0, 0}, {0, 0}, {50, 50}, {100, 100}, {0, 0}});
    ExpectRect(RectOf(*box)->ScreenRect(), {100, 100, 200, 200}, "scaled box");
}

// Adds children with stated layout sizes to a group, for the tests of the layout groups.
struct Rows : test::UiTest {
    // Sets the three sizes along one axis only, height if vertical and width otherwise; the other
    // axis keeps what LayoutElement starts with. A value of -1 leaves a size unstated, and the
    // group then counts it as 0 unless something else supplies one.
    GameObject* AddRow(GameObject* parent, const std::string& name, float minSize, float preferred,
                       float flexible, bool vertical) {
        GameObject* row = Box(name, parent);
        auto* e = row->AddComponent<LayoutElement>();
        (vertical ? e->minHeight : e->minWidth) = minSize;
        (vertical ? e->preferredHeight : e->preferredWidth) = preferred;
        (vertical ? e->flexibleHeight : e->flexibleWidth) = flexible;
        return row;
    }
};

TEST_F(Rows, VerticalGroupStacksRowsWithPaddingAndSpacing) {
    GameObject* content = Box("Content", canvas, {{0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {600, 1000}});
    auto* group = content->AddComponent<VerticalLayoutGroup>();
    // The order is left, right, top, bottom. Rows start at x 200 + 10 and are 600 - 10 - 20 = 570
    // wide; the first one's top is at 1500 - 30 = 1470.
    group->padding = {10, 20, 30, 40};
    group->spacing = 5;
    // Rows keep their preferred heights, and the 620 units left over stay empty below C instead of
    // being shared out.
    group->childForceExpandHeight = false;
    GameObject* a = AddRow(content, "A", -1, 100, -1, true);
    GameObject* b = AddRow(content, "B", -1, 150, -1, true);
    GameObject* ignored = AddRow(content, "Ignored", -1, 999, -1, true);
    // The ignored row and the hidden one ask for 999 each. If either were counted, C would sit
    // lower and the total below would be wrong. The spacing is likewise counted only between the
    // rows that take part.
    ignored->GetComponent<LayoutElement>()->ignoreLayout = true;
    GameObject* hidden = AddRow(content, "Hidden", -1, 999, -1, true);
    hidden->SetActive(false);
    GameObject* c = AddRow(content, "C", -1, 50, -1, true);
    Frame();  // laid out at the end of the frame
    // The content spans x 200..800 and y 500..1500.
    ExpectRect(RectOf(*a)->ScreenRect(), {210, 1370, 570, 100}, "A");
    ExpectRect(RectOf(*b)->ScreenRect(), {210, 1215, 570, 150}, "B");
    ExpectRect(RectOf(*c)->ScreenRect(), {210, 1160, 570, 50}, "C");
    ExpectRect(RectOf(*ignored)->ScreenRect(), {450, 950, 100, 100}, "left alone");
    // Axis 1 is the vertical one. The sum is 380: top padding, three rows with two gaps between
    // them, bottom padding.
    EXPECT_FLOAT_EQ(group->TotalPreferredSize(1), 30 + 100 + 5 + 150 + 5 + 50 + 40);

    // Sized to its content, the list grows with every row.
    content->AddComponent<ContentSizeFitter>()->verticalFit = FitMode::PreferredSize;
    AddRow(content, "D", -1, 100, -1, true);
    // Lays out at once instead of waiting for the end of a frame. The height goes to 485, which is
    // the 380 from before plus one more gap and row D.
    Canvas::ForceUpdateCanvases(world);
    EXPECT_FLOAT_EQ(RectOf(*content)->GetRect().height, 30 + 100 + 5 + 150 + 5 + 50 + 5 + 100 + 40);
    // Centred on its pivot; the first row still sits 30 below the top edge.
    EXPECT_NEAR(RectOf(*a)->ScreenRect().Max().y, RectOf(*content)->ScreenRect().Max().y - 30,
                1e-3);
}

// Each child gets its minimum first, then a share of the way to its preferred size, then a share
// of any surplus by flexibility. At width 400 the share is (400 - 200) / (600 - 200) = 0.5, so B
// gets 100 + 0.5 * 200 = 200. At width 1000 the surplus is 400, of which B takes a third and C two
// thirds, while A has no flexibility and stays at 200.
TEST_F(Rows, SizesGoFromMinimumToPreferredThenFlexible) {
    struct Case {
        float width;
        std::array<float, 3> sizes;
    };
    // A: min 100, preferred 200; B: min 100, preferred 300, flexible 1; C: preferred 100,
    // flexible 2. Totals: min 200, preferred 600, flexible 3.
    const std::vector<Case> cases = {
        {1000, {200, 300 + 400.f / 3, 100 + 800.f / 3}},  // surplus shared by flexibility
        {600, {200, 300, 100}},                           // exactly preferred
        {400, {150, 200, 50}},                            // halfway from minimum to preferred
        {200, {100, 100, 0}},                             // minimum
        {100, {100, 100, 0}},                             // never below minimum (overflows)
    };
    // Anchored and pivoted at the canvas's lower left corner, so the children's screen x starts at
    // 0 for every width.
    GameObject* bar = Box("Bar", canvas, {{0, 0}, {0, 0}, {0, 0}, {1000, 100}, {0, 0}});
    auto* group = bar->AddComponent<HorizontalLayoutGroup>();
    group->childForceExpandWidth = false;
    GameObject* kids[3] = {AddRow(bar, "A", 100, 200, -1, false),
                           AddRow(bar, "B", 100, 300, 1, false),
                           AddRow(bar, "C", -1, 100, 2, false)};
    for (const Case& c : cases) {
        // Both anchors are the same point, so the size delta is the width itself.
        RectOf(*bar)->sizeDelta.x = c.width;
        Canvas::ForceUpdateCanvases(world);
        float x = 0;
        for (int i = 0; i < 3; ++i) {
            const Rect r = RectOf(*kids[i])->ScreenRect();
            EXPECT_NEAR(r.width, c.sizes[static_cast<std::size_t>(i)], 1e-3)
                << "width " << c.width << " child " << i;
            // With no spacing or padding each child starts where the one before it ended, even at
            // width 100, where they run past the bar's end.
            EXPECT_NEAR(r.x, x, 1e-3) << "width " << c.width << " child " << i;
            EXPECT_NEAR(r.height, 100, 1e-3);  // across: stretched to the bar's height
            x += r.width;
        }
    }
}

// The two children are aligned as one block 200 wide and 100 high. For MiddleCenter the first
// child's x is (1000 - 200) / 2 = 400 and its top is 500 + 50 = 550.
TEST_F(Rows, AlignmentPlacesAStackWithoutFlexibleChildren) {
    struct Case {
        TextAnchor alignment;
        float firstX, firstTop;
    };
    // A 1000x1000 group holding two 100x100 children side by side (not controlled).
    const std::vector<Case> cases = {
        {TextAnchor::UpperLeft, 0, 1000},
        {TextAnchor::MiddleCenter, 400, 550},
        {TextAnchor::LowerRight, 800, 100},
        {TextAnchor::UpperCenter, 400, 1000},
    };
    GameObject* group = Box("Group", canvas, {{0, 0}, {0, 0}, {0, 0}, {1000, 1000}, {0, 0}});
    auto* h = group->AddComponent<HorizontalLayoutGroup>();
    // The group only positions the children, so they keep the 100x100 that Box gave them. With
    // expansion off too, the spare space is left for the alignment to divide.
    h->childControlWidth = h->childControlHeight = false;
    h->childForceExpandWidth = h->childForceExpandHeight = false;
    GameObject* first = Box("First", group);
    GameObject* second = Box("Second", group);
    for (const Case& c : cases) {
        h->childAlignment = c.alignment;
        Canvas::ForceUpdateCanvases(world);
        const Rect r = RectOf(*first)->ScreenRect();
        EXPECT_NEAR(r.x, c.firstX, 1e-3) << static_cast<int>(c.alignment);
        EXPECT_NEAR(r.Max().y, c.firstTop, 1e-3) << static_cast<int>(c.alignment);
        EXPECT_NEAR(RectOf(*second)->ScreenRect().x, c.firstX + 100, 1e-3);
        EXPECT_EQ(r.Size(), glm::vec2(100, 100));
    }
}

TEST_F(Rows, NestedGroupsReportTheirSizesUpwards) {
    // A list of rows, each a horizontal group of an icon (preferred 80 wide) and a label
    // (flexible), sized to its content: the rows' heights come from their children.
    GameObject* list = Box("List", canvas, {{0, 1}, {1, 1}, {0, 0}, {0, 0}, {0.5f, 1}});
    auto* v = list->AddComponent<VerticalLayoutGroup>();
    v->childForceExpandHeight = false;
    list->AddComponent<ContentSizeFitter>()->verticalFit = FitMode::PreferredSize;
    for (int i = 0; i < 3; ++i) {
        GameObject* row = Box("Row" + std::to_string(i), list);
        auto* h = row->AddComponent<HorizontalLayoutGroup>();
        h->padding = {5, 5, 5, 5};
        h->childForceExpandWidth = false;
        GameObject* icon = AddRow(row, "Icon", -1, 80, -1, false);
        // AddRow set only the width here, so the height is given apart: 60, 70 and 80. With 5 of
        // padding above and below, the rows become 70, 80 and 90 high.
        icon->GetComponent<LayoutElement>()->preferredHeight = 60 + 10.f * static_cast<float>(i);
        AddRow(row, "Label", -1, -1, 1, false);
    }
    Frame();
    EXPECT_FLOAT_EQ(RectOf(*list)->GetRect().height, 70 + 80 + 90);
    const Rect row2 = RectOf(list->GetTransform().GetChild(2)->GetGameObject())->ScreenRect();
    ExpectRect(row2, {0, 2000 - 240, 1000, 90}, "third row");
    const GameObject& label = list->GetTransform().GetChild(2)->GetChild(1)->GetGameObject();
    // The label starts after the left padding and the icon, 5 + 80 = 85, and ends before the right
    // padding: 1000 - 85 - 5 = 910. Its height is the row's 90 less 10 of padding.
    ExpectRect(RectOf(label)->ScreenRect(), {85, 2000 - 235, 910, 80}, "label fills the rest");
}

// A frame lays out only when something the layout reads has changed, and then exactly as a
// forced pass would: each change below must move something, and a forced pass right after
// the frame must move nothing more.
TEST_F(Rows, FramesRelayOutAfterEveryChangeThatAffectsLayout) {
    canvas->AddComponent<CanvasScaler>();
    GameObject* list = Box("List", canvas, {{0, 1}, {1, 1}, {0, 0}, {0, 0}, {0.5f, 1}});
    auto* v = list->AddComponent<VerticalLayoutGroup>();
    v->childForceExpandHeight = false;
    auto* fit = list->AddComponent<ContentSizeFitter>();
    fit->verticalFit = FitMode::PreferredSize;
    // A second group of fixed height, empty at first, which later receives a row moved out of the
    // list.
    GameObject* other = Box("Other", canvas, {{0, 0}, {1, 0}, {0, 0}, {0, 300}, {0.5f, 0}});
    other->AddComponent<VerticalLayoutGroup>();
    std::vector<GameObject*> rows;
    for (int i = 0; i < 4; ++i)
        rows.push_back(AddRow(list, "Row" + std::to_string(i), -1, 100, -1, true));
    GameObject* spare = AddRow(list, "Spare", -1, 70, -1, true);
    spare->SetActive(false);

    // Reads the rows at the time of the call, so it follows later edits to the vector. It always
    // returns seven rectangles, which lets snapshots be compared slot by slot.
    const auto screen = [&] {
        std::vector<Rect> rects;
        for (GameObject* o : {list, other, rows[0], rows[1], rows[2], rows[3], spare})
            rects.push_back(RectOf(*o)->ScreenRect());
        return rects;
    };
    const auto element = [&](int i) { return rows[i]->GetComponent<LayoutElement>(); };
    // The changes run in this order on one scene and are not undone, so later entries rely on the
    // state that earlier ones leave. Moving or inserting an entry can leave another with nothing
    // to move.
    const std::vector<std::pair<const char*, std::function<void()>>> changes = {
        {"list anchors", [&] { RectOf(*list)->anchorMin.x = 0.25f; }},
        {"list pivot", [&] { RectOf(*list)->pivot.y = 0.5f; }},
        {"a row's preferred height", [&] { element(0)->preferredHeight = 180; }},
        {"a row's flexible height",
         [&] {
             // A list fitted to its preferred height has no surplus for flexible rows to share. So
             // the fitter is released and the list set to 900, against rows that prefer 180 + 3 *
             // 100 = 480.
             v->childForceExpandHeight = true;
             fit->verticalFit = FitMode::Unconstrained;
             RectOf(*list)->sizeDelta.y = 900;
             element(1)->flexibleHeight = 2;
         }},
        {"fitter mode", [&] { fit->verticalFit = FitMode::PreferredSize; }},
        {"spacing", [&] { v->spacing = 12; }},
        {"padding",
         [&] {
             v->padding = {4, 8, 16, 32};
         }},
        {"alignment",
         [&] {
             // Rows whose width the group controls fill the list, and aligning them would shift
             // nothing sideways. Width control goes off and the first row is narrowed to make the
             // alignment visible.
             v->childAlignment = TextAnchor::UpperRight;
             v->childControlWidth = false;
             RectOf(*rows[0])->sizeDelta.x = 100;
         }},
        {"a row ignores layout", [&] { element(2)->ignoreLayout = true; }},
        {"a layout element disabled", [&] { element(0)->SetEnabled(false); }},
        {"a row shown", [&] { spare->SetActive(true); }},
        {"a row hidden", [&] { rows[1]->SetActive(false); }},
        {"sibling order", [&] { rows[3]->GetTransform().SetAsFirstSibling(); }},
        {"a row moved to another group",
         [&] { rows[3]->GetTransform().SetParent(&other->GetTransform(), false); }},
        {"a row added",
         [&] {
             // The new row takes the slot of the one that moved to the other group. That row stays
             // in the scene but is no longer tracked.
             rows.push_back(AddRow(list, "Added", -1, 40, -1, true));
             rows.erase(rows.begin() + 3);
         }},
        {"screen size", [&] { Screen::SetSize(800, 1600); }},
        {"canvas scale", [&] { canvas->GetComponent<CanvasScaler>()->scaleFactor = 2; }},
    };
    // Lets the first layout settle, so that the first comparison does not see its effects.
    Frame(2);
    for (const auto& [what, change] : changes) {
        const std::vector<Rect> before = screen();
        // Taken before a frame in which nothing is changed. If the signature differed afterwards,
        // the frame itself would have altered the layout, and the snapshot above would not be a
        // settled state.
        const std::uint64_t idle = LayoutSignature(*canvas);
        Frame();
        EXPECT_EQ(LayoutSignature(*canvas), idle)
            << "an idle frame changed the layout before: " << what;
        change();
        Frame();
        // Must be captured before the forced pass, which would otherwise hide a change that the
        // frame had failed to pick up.
        const std::vector<Rect> framed = screen();
        EXPECT_NE(framed, before) << "the change moves nothing: " << what;
        Canvas::ForceUpdateCanvases(world);
        EXPECT_EQ(screen(), framed) << "the frame missed: " << what;
    }
}

}  // namespace
}  // namespace engine
