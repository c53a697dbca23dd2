// The item lists' small companions: the category tile's text height and the switch between
// the category overview and the search lists.
#include <gtest/gtest.h>

#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/scene/SceneFile.h"
#include "engine/ui/InputField.h"
#include "engine/ui/UiQuery.h"
#include "src/ui/ArCategorySearchListHandler.h"
#include "src/ui/CategoryUiItemLayout.h"
#include "src/ui/ListRegister.h"

namespace vireo {
namespace {

// Loads two small scenes from JSON text and checks how one list component reacts in each. The
// fields of these components are bound through the "ref" entries, which name the ids of other
// objects or components in the same scene. RegisterListComponents has to run before LoadScene,
// because the scenes name the component types only as text. The tile test changes a size and runs
// frames until the layout has followed, while the search test sets text on the field and reads the
// result at once.
const char* kTile = R"({"objects": [
 {"name": "Canvas", "components": [{"type": "RectTransform"}, {"type": "Canvas"}], "children": [
  {"name": "Tile", "components": [
     {"type": "RectTransform", "id": "tile", "fields": {"sizeDelta": [300, 500]}},
     {"type": "CategoryUiItemLayout", "fields": {"categoryRect": {"ref": "tile"},
        "categoryImgRect": {"ref": "image"}, "categoryTextRect": {"ref": "text"}}}],
   "children": [
    {"name": "Image", "components": [{"type": "RectTransform", "id": "image", "fields": {"sizeDelta": [300, 300]}}]},
    {"name": "Text", "components": [{"type": "RectTransform", "id": "text", "fields": {
       "anchorMin": [0, 0], "anchorMax": [1, 0], "pivot": [0.5, 0], "sizeDelta": [-20, 40]}}]}]}]}]})";

TEST(CategoryTile, TextTakesTheHeightTheImageLeavesButNotLessThanTheMinimum) {
    RegisterListComponents();
    engine::World world;
    const auto roots = engine::LoadScene(world, kTile, "tile.json", nullptr);
    // A failed load counts as zero roots, so the test stops here with the loader's message instead
    // of dereferencing a missing object.
    ASSERT_EQ(roots.value_or({}).size(), 1u) << roots.error();
    auto* tile = engine::FindUiObject(world, "Tile")->GetComponent<engine::RectTransform>();
    auto* text = engine::FindUiObject(world, "Tile/Text")->GetComponent<engine::RectTransform>();
    struct Case {
        float tileHeight, textHeight;
    };
    // The image is 300 high and the minimum is 115. A tile of 500 leaves 200, and one of 350
    // leaves only 50, which becomes 115. The heights 415 and 416 test the boundary, leaving
    // exactly 115 and then 116.
    for (const Case& c : {Case{500, 200}, Case{350, 115}, Case{415, 115}, Case{416, 116}}) {
        tile->sizeDelta.y = c.tileHeight;
        world.RunFrames(2, 1 / 60.0);
        EXPECT_FLOAT_EQ(text->GetRect().height, c.textHeight) << c.tileHeight;
        EXPECT_EQ(text->anchorMin, glm::vec2(0, 0));  // anchors kept
        EXPECT_EQ(text->anchorMax, glm::vec2(1, 0));
        // The text stretches across the tile's 300 with a size delta of -20, so its width stays
        // 280 while the height changes.
        EXPECT_FLOAT_EQ(text->GetRect().width, 280.f);
    }
    // Only a change of the tile's size applies the rule again.
    text->SetSizeWithCurrentAnchors(engine::RectAxis::Vertical, 10.f);
    world.RunFrames(2, 1 / 60.0);
    // The tile kept its size, so even a height below the minimum of 115 is left as it was set.
    EXPECT_FLOAT_EQ(text->GetRect().height, 10.f);
}

// The search lists start inactive and the overview active, which is the state for an empty field.
const char* kSearch = R"({"objects": [
 {"name": "Canvas", "components": [{"type": "RectTransform"}, {"type": "Canvas"}], "children": [
  {"name": "Search", "components": [{"type": "RectTransform"}, {"type": "InputField", "id": "field"}]},
  {"name": "Overview", "id": "overview", "components": [{"type": "RectTransform"}]},
  {"name": "SearchLists", "id": "lists", "active": false, "components": [{"type": "RectTransform"}]},
  {"name": "Switch", "components": [{"type": "ArCategorySearchListHandler", "fields": {
     "categoryListRoot": {"ref": "overview"}, "categorySearchListRoot": {"ref": "lists"},
     "searchField": {"ref": "field"}}}]}]}]})";

TEST(SearchListSwitch, AnyTextShowsTheSearchListsAndAnEmptyOneTheOverview) {
    RegisterListComponents();
    engine::World world;
    const auto roots = engine::LoadScene(world, kSearch, "search.json", nullptr);
    ASSERT_EQ(roots.value_or({}).size(), 1u) << roots.error();
    auto* field = engine::FindUiObject(world, "Search")->GetComponent<engine::InputField>();
    engine::GameObject* overview = engine::FindUiObject(world, "Overview");
    engine::GameObject* lists = engine::FindUiObject(world, "SearchLists");
    // No frame runs between setting the text and the checks, so the switch has to react to the
    // field's change itself.
    field->SetText("l");
    EXPECT_FALSE(overview->ActiveSelf());
    EXPECT_TRUE(lists->ActiveSelf());
    // A second letter must keep the lists shown, which a handler that toggled on each change would
    // fail.
    field->SetText("la");
    EXPECT_TRUE(lists->ActiveSelf());
    field->SetText("");
    EXPECT_TRUE(overview->ActiveSelf());
    EXPECT_FALSE(lists->ActiveSelf());

    // Once the switch is gone, typing changes nothing.
    world.Destroy(engine::FindUiObject(world, "Switch"));
    // The frame completes the destruction. The overview was left active by the empty text above,
    // so a handler still listening would hide it on "x".
    world.RunFrame(1 / 60.0);
    field->SetText("x");
    EXPECT_TRUE(overview->ActiveSelf());
}

}  // namespace
}  // namespace vireo
