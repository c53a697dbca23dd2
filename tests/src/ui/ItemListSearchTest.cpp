// Searching an item list: which rows a text shows (name contains the text, or a tag equals
// one of its words, letter case ignored), the quiet delay after typing, and clearing the
// text back to the set-up order.
#include <gtest/gtest.h>

#include "tests/src/ui/ItemListScene.h"

namespace vireo {
namespace {

using test::ItemListScene;
using Names = std::vector<std::string>;

// Drives one list of five rows through its search entry points and compares the whole visible
// order each time. The constructor fills the list before each test, giving some items a shown name
// that differs from the `name` by which rows are looked up and reported. Tests either call
// SortByNameSearch directly, or pass text to SearchPatternChanged and run frames, since that path
// waits for the list's update. Order() puts hidden rows in parentheses, so one comparison checks
// both position and visibility.
struct ItemListSearch : ::testing::Test {
    ItemListScene scene;

    ItemListSearch() {
        std::vector<std::shared_ptr<ArCategoryItem>> items = {
            ItemListScene::Item("Exact"),
            ItemListScene::Item("Reversed"),
            ItemListScene::Item("TaggedRed", {"RED"}),
            ItemListScene::Item("TaggedCar", {"x", "Car"}),
            ItemListScene::Item("Other", {"bike"}),
        };
        items[0]->categoryItemName = "Big RED Car Museum";
        // Both words are here but in the wrong order, so the text "red car" is not contained in
        // this name.
        items[1]->categoryItemName = "car red";
        // Without this name, a search for "car" could match the row by its name and hide a broken
        // tag comparison.
        items[3]->categoryItemName = "Vintage";
        scene.list->SetupList(items, nullptr, true);
    }
};

TEST_F(ItemListSearch, NameContainsTheTextOrATagEqualsOneOfItsWords) {
    scene.list->SortByNameSearch("Red Car", true);
    EXPECT_EQ(scene.Order(),
              (Names{"Header", "Exact", "(Reversed)", "TaggedRed", "TaggedCar", "(Other)"}));

    // The reversed name is found through its tags only.
    scene.Row("Reversed")->CategoryItem->tags = {"red"};
    // The tags changed after set-up, so this passes only if the search reads them from the item
    // each time.
    scene.list->SortByNameSearch("red car", true);
    EXPECT_EQ(scene.Order(),
              (Names{"Header", "Exact", "Reversed", "TaggedRed", "TaggedCar", "(Other)"}));

    // Hidden rows keep their state unless they take part.
    scene.list->SortByNameSearch("bike", false);
    // "Other" has the tag "bike" but was hidden by the previous search. With false it is left out,
    // so no row remains.
    EXPECT_EQ(scene.Order(),
              (Names{"Header", "(Exact)", "(Reversed)", "(TaggedRed)", "(TaggedCar)", "(Other)"}));
    scene.list->SortByNameSearch("bike", true);
    EXPECT_EQ(scene.Order(),
              (Names{"Header", "(Exact)", "(Reversed)", "(TaggedRed)", "(TaggedCar)", "Other"}));
}

TEST_F(ItemListSearch, LetterCaseBeyondAsciiIsIgnoredInNamesAndTags) {
    scene.Row("Other")->CategoryItem->categoryItemName = "CITTÀ VECCHIA";
    scene.Row("Exact")->CategoryItem->tags = {"Ünïcode"};
    scene.list->SortByNameSearch("città", true);
    EXPECT_EQ(scene.Order(),
              (Names{"Header", "(Exact)", "(Reversed)", "(TaggedRed)", "(TaggedCar)", "Other"}));
    // No name contains this whole text. The word "x" equals a tag of TaggedCar and the other word
    // equals the new tag of Exact.
    scene.list->SortByNameSearch("x ÜNÏCODE", true);
    EXPECT_EQ(scene.Order(),
              (Names{"Header", "Exact", "(Reversed)", "(TaggedRed)", "TaggedCar", "(Other)"}));
}

TEST_F(ItemListSearch, FirstCharacterSearchesAtOnceLaterOnesAfterAQuietDelay) {
    scene.Frames(1);
    scene.list->SearchPatternChanged("b");
    scene.Frames(1);
    // "b" occurs in "Big RED Car Museum". The tag "bike" only starts with it, and a tag has to
    // equal a word.
    const Names onlyExact{"Header", "Exact", "(Reversed)", "(TaggedRed)", "(TaggedCar)", "(Other)"};
    EXPECT_EQ(scene.Order(), onlyExact);

    scene.list->SearchPatternChanged("bi");
    scene.Frames(2);
    scene.list->SearchPatternChanged("bike");  // typing on restarts the delay
    // A frame lasts 1/16 s. Five frames (0.3125 s) have now passed since "bi", but only three
    // (0.1875 s) since "bike", so a delay that did not restart would already have searched.
    scene.Frames(3);
    // The order alone cannot show that "bi" was skipped, because "Big" contains it too and the
    // rows would look the same.
    EXPECT_EQ(scene.list->lastSearchPattern, "b");
    EXPECT_EQ(scene.Order(), onlyExact);
    scene.Frames(1);  // 0.25 s after the last keystroke
    EXPECT_EQ(scene.list->lastSearchPattern, "bike");
    EXPECT_EQ(scene.Order(),
              (Names{"Header", "(Exact)", "(Reversed)", "(TaggedRed)", "(TaggedCar)", "Other"}));
}

TEST_F(ItemListSearch, ClearingTheTextRestoresTheSetUpOrderWithEveryRowShown) {
    // Scramble the order, as a distance sort would, then search.
    scene.Row("Exact")->GetTransform().SetAsLastSibling();
    scene.Row("Reversed")->GetTransform().SetSiblingIndex(1);
    scene.list->categoryNameItem->GetTransform().SetAsLastSibling();
    scene.list->SearchPatternChanged("car");
    // One frame is enough although the text has three letters, because no text was searched before
    // it.
    scene.Frames(1);
    EXPECT_EQ(scene.Order().front(), "Header");
    scene.list->SearchPatternChanged("");
    // Four frames make up the full 0.25 s delay.
    scene.Frames(4);
    EXPECT_EQ(scene.Order(),
              (Names{"Header", "Exact", "Reversed", "TaggedRed", "TaggedCar", "Other"}));
}

TEST_F(ItemListSearch, ResetKeepsAHeaderThatIsNotNamedAsSuch) {
    scene.list->categoryNameItem = nullptr;
    scene.Row("Other")->GetTransform().SetSiblingIndex(1);
    // No row matches, so every one is hidden and the reset has to show them again as well as
    // reorder them.
    scene.list->SortByNameSearch("zzz", true);
    scene.list->ResetSort(true);
    EXPECT_EQ(scene.Order(),
              (Names{"Header", "Exact", "Reversed", "TaggedRed", "TaggedCar", "Other"}));
    // A later set-up still replaces only the rows.
    scene.list->SetupList(ItemListScene::Items({"New"}), nullptr, true);
    EXPECT_EQ(scene.Order(), (Names{"Header", "New"}));
}

TEST_F(ItemListSearch, AHiddenListDoesNotSearch) {
    scene.Find<engine::Canvas>("Canvas/ListPage")->SetEnabled(false);
    scene.list->SearchPatternChanged("bike");
    // Eight frames are 0.5 s, twice the delay, so waiting alone does not start the search.
    scene.Frames(8);
    EXPECT_TRUE(scene.Row("Exact")->GetGameObject().ActiveSelf());
    scene.Find<engine::Canvas>("Canvas/ListPage")->SetEnabled(true);
    scene.Frames(1);
    // The text typed while the canvas was off is kept and searched once the canvas is drawn again.
    EXPECT_FALSE(scene.Row("Exact")->GetGameObject().ActiveSelf());
}

}  // namespace
}  // namespace vireo
