// One search keystroke over an item list of 10,000 rows (name contains the text, or a tag
// equals one of its words), against a plain loop that lower-cases the same names and looks
// for the text in them. Keystrokes alternate between two texts, so rows change state.
// Goal: at most 2x.
#include <benchmark/benchmark.h>

#include "bench/support/Goals.h"

#include <cctype>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/scene/Template.h"
#include "engine/ui/RectTransform.h"
#include "src/catalogue/ArCategoryItem.h"
#include "src/ui/ArCategoryItemList.h"
#include "src/ui/ListRegister.h"

namespace {

// Generates 10,000 named and tagged items and applies the same alternating keystrokes to them in
// two ways: a bare scan over lower-cased names, and the real list component with its rows built
// from a small template. Building the items and the list happens before the timed loops, so an
// iteration is one keystroke.
constexpr int kRows = 10000;
const char* const kSearches[] = {"lamp", "red lamp"};
const char* const kColours[] = {"Red", "Green", "Blue", "Yellow", "Black"};
const char* const kThings[] = {"Lamp", "Chair", "Table", "Museum", "Bakery", "Castle", "Bridge"};

// The row's categoryItemNameText refers to the Text on its child through the id "name".
const char* kRow = R"({"objects": [{"name": "Row", "components": [{"type": "RectTransform"},
  {"type": "ArCategoryItemUI", "fields": {"categoryItemNameText": {"ref": "name"}}}],
  "children": [{"name": "Name", "components": [{"type": "RectTransform"}, {"type": "Text", "id": "name"}]}]}]})";

// Colours repeat every 5 items and things every 7, so "lamp" is in the name of every 7th item
// (1,429 of them) and "red lamp" in every 35th (286). The tag is shifted by 3: item 4 is a "Black
// Bakery" tagged "Lamp", so the name and the tag never give the same thing.
std::vector<std::shared_ptr<vireo::ArCategoryItem>> Items() {
    std::vector<std::shared_ptr<vireo::ArCategoryItem>> items;
    for (int i = 0; i < kRows; ++i) {
        auto item = std::make_shared<vireo::ArCategoryItem>();
        item->name = "item" + std::to_string(i);
        item->categoryItemName = std::string(kColours[i % 5]) + " " + kThings[i % 7] + " of " +
                                 "Città Vecchia no. " + std::to_string(i);
        item->tags = {kThings[(i + 3) % 7], "vintage"};
        items.push_back(std::move(item));
    }
    return items;
}

void BM_PlainLowerCaseScan(benchmark::State& state) {
    std::vector<std::string> names;
    for (const auto& item : Items()) names.push_back(item->categoryItemName);
    std::vector<char> shown(names.size());
    // Kept across names and keystrokes so that its storage is reused.
    std::string lower;
    int keystroke = 0;
    for (auto _ : state) {
        const std::string search = kSearches[keystroke++ % 2];
        for (std::size_t i = 0; i < names.size(); ++i) {
            lower = names[i];
            for (char& c : lower)
                c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
            shown[i] = lower.find(search) != std::string::npos;
        }
        benchmark::DoNotOptimize(shown.data());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_PlainLowerCaseScan);

void BM_SortByNameSearch(benchmark::State& state) {
    // Registered before the template is loaded, since kRow names its component types.
    vireo::RegisterListComponents();
    engine::World world;
    auto loaded = engine::LoadTemplate(world, "Row", kRow, nullptr);
    if (!loaded) {
        state.SkipWithError(loaded.error().c_str());
        return;
    }
    const std::shared_ptr<engine::TemplateAsset> row = *loaded;
    engine::GameObject* list = world.CreateObject("List");
    list->AddComponent<engine::RectTransform>();
    engine::GameObject* root = world.CreateObject("Rows", &list->GetTransform());
    auto* rootRect = root->AddComponent<engine::RectTransform>();
    world.CreateObject("Header", &root->GetTransform())->AddComponent<engine::RectTransform>();
    auto* items = list->AddComponent<vireo::ArCategoryItemList>();
    // The root and the row template are set before SetupList, which is given the items.
    items->listRoot = rootRect;
    items->categoryItemUIPrefab = row;
    {
        engine::LogCapture quiet;  // the items have no covers, which each row reports
        items->SetupList(Items(), nullptr, true);
    }
    int keystroke = 0;
    // The list is never reset between keystrokes, so each search starts from the rows the previous
    // one left.
    for (auto _ : state) items->SortByNameSearch(kSearches[keystroke++ % 2], true);
}
BENCHMARK(BM_SortByNameSearch);

}  // namespace

int main(int argc, char** argv) {
    vireo::bench::Results r = vireo::bench::RunAll(argc, argv);
    vireo::bench::Goals goals(&r);
    // These runs set no MinTime, so their names are the plain function names.
    goals.RatioAtMost("one search keystroke over 10000 rows / plain lower-case scan",
                      "BM_SortByNameSearch", "BM_PlainLowerCaseScan", 2.0);
    return goals.Finish();
}
