// Texts take their laid-out size in layout groups and content size fitters, and a change to
// what they show lays the canvas out again at the next frame.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "engine/font/TextLayout.h"
#include "engine/ui/Layout.h"
#include "engine/ui/Text.h"
#include "tests/engine/ui/UiTestKit.h"

namespace engine {
namespace {

// Checks that a text's preferred size agrees with a direct layout request, and that groups and
// fitters hand that size on to the rectangles. Label builds a text under a parent and SizeOf reads
// a rectangle back. PreferredSize is read with no frame in between, whereas rectangle sizes are
// read only after Frame has run the layout.
struct TextSizes : test::UiTest {
    TextBase* Label(GameObject* parent, const std::string& text, int size) {
        GameObject* o = Box("Label", parent);
        auto* t = o->AddComponent<Text>();
        t->text = text;
        t->fontSize = size;
        return t;
    }
    static glm::vec2 SizeOf(const GameObject* o) { return RectOf(*o)->GetRect().Size(); }
    static glm::vec2 SizeOf(const Component* c) { return SizeOf(&c->GetGameObject()); }
};

TEST_F(TextSizes, ATextsPreferredSizeIsItsUnwrappedLayout) {
    TextBase* t = Label(canvas, "Catalogue", 30);
    TextRequest r;
    r.text = "Catalogue";
    r.fontSize = 30;
    EXPECT_EQ(t->PreferredSize(), PreferredTextSize(r));
    EXPECT_GT(t->PreferredSize().x, 100.f);
    t->text = "Catalogue\nof places";
    // r still holds the one-line string, so this compares two lines with one; 1.9 rather than 2
    // leaves a little slack.
    EXPECT_GT(t->PreferredSize().y, 1.9f * PreferredTextSize(r).y);
    t->text = "<b>Catalogue</b>";
    // Measured before richText is set, so the tags count as ordinary characters and make the text
    // wider.
    const glm::vec2 plain = t->PreferredSize();
    t->richText = true;
    EXPECT_LT(t->PreferredSize().x, plain.x);  // the tags are not drawn
    t->text = "";
    EXPECT_EQ(t->PreferredSize(), glm::vec2(0.f));
}

TEST_F(TextSizes, GroupsAndFittersSizeTextsAndFollowTheirChanges) {
    GameObject* list = Box("List", canvas, {{0, 1}, {0, 1}, {0, 0}, {0, 0}, {0, 1}});
    auto* group = list->AddComponent<VerticalLayoutGroup>();
    // Without expansion each label keeps its own preferred size, which is what the exact
    // comparisons below need.
    group->childForceExpandHeight = false;
    group->childForceExpandWidth = false;
    auto* fit = list->AddComponent<ContentSizeFitter>();
    fit->horizontalFit = fit->verticalFit = FitMode::PreferredSize;
    TextBase* title = Label(list, "Bergamo", 40);
    TextBase* note = Label(list, "Città Alta", 20);
    Frame();
    EXPECT_EQ(SizeOf(title), title->PreferredSize());
    EXPECT_EQ(SizeOf(note), note->PreferredSize());
    // The title at size 40 is the wider label and sets the width alone, while the heights add up.
    EXPECT_FLOAT_EQ(SizeOf(list).x, title->PreferredSize().x);
    EXPECT_FLOAT_EQ(SizeOf(list).y, title->PreferredSize().y + note->PreferredSize().y);

    // The changes pile up: each runs on the state the one before it left, and must alter the
    // list's size from there.
    const std::vector<std::pair<const char*, std::function<void()>>> changes = {
        {"a longer string", [&] { note->text = "Città Alta, the upper town of Bergamo"; }},
        {"another line", [&] { title->text = "Bergamo\nAlta"; }},
        {"a font size", [&] { note->fontSize = 28; }},
        {"rich text read",
         [&] {
             title->text = "<size=60>B</size>";
             title->richText = true;
         }},
    };
    for (const auto& [what, change] : changes) {
        const glm::vec2 before = SizeOf(list);
        change();
        Frame();
        EXPECT_NE(SizeOf(list), before) << what;
        EXPECT_EQ(SizeOf(title), title->PreferredSize()) << what;
        EXPECT_EQ(SizeOf(note), note->PreferredSize()) << what;
        // With nothing changed, one more frame must leave the whole canvas's layout as it was.
        const std::uint64_t idle = LayoutSignature(*canvas);
        Frame();
        EXPECT_EQ(LayoutSignature(*canvas), idle) << "an idle frame after " << what;
    }
}

}  // namespace
}  // namespace engine
