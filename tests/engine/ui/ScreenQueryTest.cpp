// What the screen shows: visibility with its reasons, finding objects by path, texts on
// screen, and the dump.
#include <gtest/gtest.h>

#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Mask.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiDump.h"
#include "engine/ui/UiQuery.h"
#include "tests/engine/ui/UiTestKit.h"

namespace engine {
namespace {

using test::Placement;

// Builds a small screen and questions it through InspectUi, FindUiObject, IsTextShown and
// DumpScreen. The page has a canvas and raycaster of its own, so drawing or touch can be switched
// off for it alone, while the panel is its sibling on the root canvas and carries a CanvasGroup.
// The tests construct the scene as a local object, so the table of visibility cases can start each
// case from a fresh one. The page is created before the panel, and the search for a name in
// hierarchy order depends on that.
struct Screenful : test::UiScene {
    GameObject *page, *title, *start, *panel, *label;
    Screenful() {
        page = Box("LoginPage", canvas, {{0, 0}, {1, 1}, {0, 0}, {0, 0}});
        page->AddComponent<Canvas>();
        page->AddComponent<GraphicRaycaster>();
        title = Box("Title", page, {{0.5f, 1}, {0.5f, 1}, {0, -100}, {800, 100}});
        auto* t = title->AddComponent<RichText>();
        t->text = "<b>Welcome</b> to <color=#FF0000>Vireo</color>";
        start = ImageBox("Start", page, {{0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {300, 100}});
        start->AddComponent<Button>();
        label = Box("Label", start, {{0, 0}, {1, 1}, {0, 0}, {0, 0}});
        label->AddComponent<Text>()->text = "Skip";
        panel = ImageBox("Panel", canvas, {{0.5f, 0.5f}, {0.5f, 0.5f}, {0, -500}, {600, 300}});
        panel->AddComponent<CanvasGroup>();
    }
};

// Each case makes its change on the scene it is handed and returns the object to inspect, mostly
// through a comma expression. The object inspected need not be the one changed: for a label under
// an inactive page, the reason must name the page.
TEST(ScreenQuery, VisibilityAndItsReasons) {
    struct Case {
        const char* what;
        std::function<GameObject*(Screenful&)> change;  // returns the object to inspect
        bool visible;
        // Empty when the object is visible.
        const char* reason;
    };
    const std::vector<Case> cases = {
        {"shown", [](Screenful& s) { return s.start; }, true, ""},
        {"a container with a visible child", [](Screenful& s) { return s.page; }, true, ""},
        {"inactive", [](Screenful& s) { return s.start->SetActive(false), s.start; }, false,
         "'Start' is inactive"},
        {"under an inactive parent", [](Screenful& s) { return s.page->SetActive(false), s.label; },
         false, "'LoginPage' is inactive"},
        {"its page's canvas off",
         [](Screenful& s) { return s.page->GetComponent<Canvas>()->SetEnabled(false), s.label; },
         false, "canvas 'LoginPage' is disabled"},
        {"faded out",
         [](Screenful& s) { return s.panel->GetComponent<CanvasGroup>()->alpha = 0, s.panel; },
         false, "faded out (alpha 0 at 'Panel')"},
        {"half faded is visible",
         [](Screenful& s) { return s.panel->GetComponent<CanvasGroup>()->alpha = 0.5f, s.panel; },
         true, ""},
        {"off screen",
         [](Screenful& s) { return RectOf(*s.panel)->anchoredPosition.x = 5000, s.panel; }, false,
         "off screen"},
        {"scaled to nothing",
         [](Screenful& s) {
             return s.panel->GetTransform().SetLocalScale({1, 0, 1}), s.panel;
         },
         false, "it has no size on screen"},
        {"clipped away",
         [](Screenful& s) {
             // The mask cuts at Start's edges, x 350 to 650. Moved by 400, the label covers 750 to
             // 1050: wholly outside the mask, yet still partly on the 1000-pixel screen. That is
             // why the reason is clipping and not being off screen.
             s.start->AddComponent<RectMask2D>();
             RectOf(*s.label)->anchoredPosition = {400, 0};
             return s.label;
         },
         false, "clipped away"},
        {"a graphic showing nothing",
         [](Screenful& s) { return s.label->GetComponent<Text>()->text = "", s.label; }, false,
         "its graphic shows nothing"},
        {"a disabled image with a visible child",
         [](Screenful& s) { return s.start->GetComponent<Image>()->SetEnabled(false), s.start; },
         true, ""},
        {"not on a canvas", [](Screenful& s) { return s.world.CreateObject("Loose"); }, false,
         "not under a canvas"},
    };
    for (const Case& c : cases) {
        // A new scene for each case, since the changes are never undone.
        Screenful s;
        GameObject* o = c.change(s);
        const UiVisibility v = InspectUi(*o);
        EXPECT_EQ(v.visible, c.visible) << c.what;
        EXPECT_EQ(v.reason, c.reason) << c.what;
        // The short form must agree with the full inspection.
        EXPECT_EQ(IsVisible(*o), c.visible) << c.what;
    }
    Screenful s;
    UiVisibility v = InspectUi(*s.start);
    EXPECT_TRUE(v.interactable);
    EXPECT_EQ(v.visibleRect, (Rect{350, 950, 300, 100}));
    // The button's own interactable flag is untouched, but without a raycaster on its canvas no
    // touch reaches it, so it reports as not interactable either.
    s.page->GetComponent<GraphicRaycaster>()->SetEnabled(false);  // drawn, not touchable
    v = InspectUi(*s.start);
    EXPECT_TRUE(v.visible);
    EXPECT_FALSE(v.touchable);
    EXPECT_FALSE(v.interactable);
}

// A path may begin at any depth, but each further name must be a direct child of the one before
// it. Among several matches an active one comes first, then hierarchy order decides.
TEST(ScreenQuery, FindingObjectsAndTexts) {
    Screenful s;
    GameObject* other = s.Box("Start", s.panel);         // a second "Start", under the panel
    EXPECT_EQ(FindUiObject(s.world, "Start"), s.start);  // the first in hierarchy order
    EXPECT_EQ(FindUiObject(s.world, "Panel/Start"), other);
    EXPECT_EQ(FindUiObject(s.world, "Canvas/LoginPage/Start/Label"), s.label);
    EXPECT_EQ(FindUiObject(s.world, "LoginPage/Label"), nullptr);  // not a direct child
    EXPECT_EQ(FindUiObject(s.world, "Nobody"), nullptr);
    s.start->SetActive(false);
    EXPECT_EQ(FindUiObject(s.world, "Start"), other);  // an active match wins
    other->SetActive(false);
    EXPECT_EQ(FindUiObject(s.world, "Start"), s.start);  // then the inactive ones
    // Start must be active again, or its label "Skip" would not count as shown below.
    s.start->SetActive(true);

    EXPECT_TRUE(IsTextShown(s.world, "Welcome to Vireo"));  // the tags are not shown
    EXPECT_FALSE(IsTextShown(s.world, "<b>"));
    EXPECT_TRUE(IsTextShown(s.world, "Skip"));
    s.page->GetComponent<Canvas>()->SetEnabled(false);
    EXPECT_FALSE(IsTextShown(s.world, "Skip"));
    // Known tags go, including the short colour form and its closing tag. Angle brackets that form
    // no known tag stay as they are.
    EXPECT_EQ(StripRichText("a <size=40>b</size> <#00FF00>c</color> 1 < 2 > 0 <not a tag>"),
              "a b c 1 < 2 > 0 <not a tag>");
}

// Supplies its own text for the dump, which must appear in the line of the object that carries it,
// after the built-in descriptions.
class Badge : public Component, public IDumpState {
public:
    std::string DumpState() const override { return "badge 3 new"; }
};

TEST(ScreenQuery, TheDumpShowsWhatIsOnScreen) {
    Screenful s;
    s.panel->AddComponent<Badge>();
    s.panel->GetComponent<CanvasGroup>()->alpha = 0.5f;
    s.start->GetComponent<Button>()->interactable = false;
    // A strip 1000 wide and 100 high along the bottom edge, which clips its rows through the mask
    // added next.
    GameObject* list = s.Box("List", s.canvas, {{0, 0}, {1, 0}, {0, 0}, {0, 100}, {0.5f, 0}});
    list->AddComponent<RectMask2D>();
    // Row centres are 200 apart starting at 50, so the last of these, Row4, covers x 800 to 900
    // and is inside the strip.
    for (int i = 0; i < 5; ++i)
        s.ImageBox("Row" + std::to_string(i), list, {{0, 0}, {0, 0}, {50.f + 200.f * i, 50}});
    // Row5 is centred at 1050 and starts at exactly 1000, where the strip ends. It and the three
    // after it are out of sight and must be folded into a single line with a count.
    for (int i = 5; i < 9; ++i)
        s.ImageBox("Row" + std::to_string(i), list, {{0, 0}, {0, 0}, {50.f + 200.f * i, 50}});
    // An inactive object must not be mentioned by name at all.
    s.world.CreateObject("Hidden", &s.canvas->GetTransform())->SetActive(false);
    const std::string dump = DumpScreen(s.world);
    // Each entry is looked for on its own, with its indentation of two spaces per level and its
    // line end, so extra text at the end of a line fails the match. The panel's alpha shows twice,
    // once as the group's setting and once after the rectangle.
    const std::vector<std::string> lines = {
        "screen 1000x2000\n",
        "Canvas  canvas (sort 0, scale 1), touch on  @0,0 1000x2000\n",
        "  LoginPage  canvas, touch on  @0,0 1000x2000\n",
        "    Title  rich text \"Welcome to Vireo\"  @100,1850 800x100\n",
        "    Start  image #FFFFFFFF, button not interactable  @350,950 300x100\n",
        "      Label  text \"Skip\"  @350,950 300x100\n",
        "  Panel  image #FFFFFFFF, group alpha 0.50, badge 3 new  @200,350 600x300 alpha 0.50\n",
        "    Row4  image #FFFFFFFF  @800,0 100x100\n",
        "    (4 objects not visible: Row5 .. Row8)\n",
    };
    for (const std::string& l : lines)
        EXPECT_NE(dump.find(l), std::string::npos) << "missing: " << l << "in:\n" << dump;
    EXPECT_EQ(dump.find("Hidden"), std::string::npos) << dump;

    // Unlike an inactive object, a page whose canvas is off keeps a line in the dump, with the
    // reason it is not drawn.
    s.page->GetComponent<Canvas>()->SetEnabled(false);
    EXPECT_NE(DumpScreen(s.world).find("  LoginPage  not drawn: canvas 'LoginPage' is disabled\n"),
              std::string::npos);
}

}  // namespace
}  // namespace engine
