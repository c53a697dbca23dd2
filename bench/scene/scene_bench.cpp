// Instantiating a 1,000-object template against building the same objects by hand (create,
// add the component, assign its fields), in the same run. Goal: at most 3x.
#include <benchmark/benchmark.h>

#include "bench/support/Goals.h"

#include <string>

#include "engine/core/Describe.h"
#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/scene/SceneFile.h"
#include "engine/scene/Template.h"

namespace {

// Times two ways of making the same tree, a root with 999 children that each carry an Item: object
// by object in code, and by instantiating a template loaded from generated JSON. Both loops
// destroy the tree within the timed iteration, so the world doesn't grow and both pay for the
// teardown. The field values and the ring of next links must stay alike in both for the ratio to
// mean anything.
constexpr int kObjects = 1000;

class Item : public engine::Component {
public:
    int index = 0;
    float weight = 0;
    std::string label;
    engine::Ref<engine::GameObject> next;
    // The names given here are the keys that TemplateText writes under "fields".
    static void Describe(engine::TypeBuilder<Item>& t) {
        t.Field("index", &Item::index)
            .Field("weight", &Item::weight)
            .Field("label", &Item::label)
            .Field("next", &Item::next);
    }
};

// Children are numbered 1 to 999, and next refers to i % 999 + 1: o1 points to o2, o998 to o999,
// and o999 back to o1.
std::string TemplateText() {
    std::string children;
    for (int i = 1; i < kObjects; ++i) {
        if (!children.empty()) children += ",";
        children += R"({"name": "n)" + std::to_string(i) + R"(", "id": "o)" + std::to_string(i) +
                    R"(", "components": [{"type": "Item", "fields": {"index": )" +
                    std::to_string(i) + R"(, "weight": 1.5, "label": "item", "next": {"ref": "o)" +
                    std::to_string(i % (kObjects - 1) + 1) + R"("}}}]})";
    }
    return R"({"objects": [{"name": "root", "children": [)" + children + "]}]}";
}

void BM_PlainCopy(benchmark::State& state) {
    engine::World world;
    for (auto _ : state) {
        engine::GameObject* root = world.CreateObject("root");
        std::vector<engine::GameObject*> made;
        for (int i = 1; i < kObjects; ++i) {
            engine::GameObject* o =
                world.CreateObject("n" + std::to_string(i), &root->GetTransform());
            Item* item = o->AddComponent<Item>();
            item->index = i;
            item->weight = 1.5f;
            item->label = "item";
            made.push_back(o);
        }
        // A second pass, because an object's successor doesn't exist yet while the first is
        // running. made[0] holds n1, so i = 1 links n1 to n2 and i = 999 links n999 to n1, as in
        // the template.
        for (int i = 1; i < kObjects; ++i)
            made[i - 1]->GetComponent<Item>()->next = made[i % (kObjects - 1)];
        world.DestroyImmediate(root);
    }
}
BENCHMARK(BM_PlainCopy);

void BM_Instantiate(benchmark::State& state) {
    engine::World world;
    auto loaded = engine::LoadTemplate(world, "items", TemplateText(), nullptr);
    if (!loaded) {
        state.SkipWithError(loaded.error().c_str());
        return;
    }
    // Loaded once outside the loop, so reading the JSON is not timed; this pointer keeps the asset
    // alive while its root is copied.
    const std::shared_ptr<engine::TemplateAsset> tpl = *loaded;
    for (auto _ : state) {
        engine::GameObject* copy = engine::Instantiate(*tpl->Root());
        world.DestroyImmediate(copy);
    }
}
BENCHMARK(BM_Instantiate);

}  // namespace

int main(int argc, char** argv) {
    // Comes before the runs because the template names its component type "Item".
    engine::RegisterComponent<Item>("Item");
    vireo::bench::Results r = vireo::bench::RunAll(argc, argv);
    vireo::bench::Goals goals(&r);
    goals.RatioAtMost("instantiating a 1000-object template / building it by hand",
                      "BM_Instantiate", "BM_PlainCopy", 3.0);
    return goals.Finish();
}
