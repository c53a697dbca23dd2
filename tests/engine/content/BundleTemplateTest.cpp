// Templates in bundles: packed, loaded (asynchronously, as the store page does), referring to
// the bundle's textures by name, instantiated twice; reference cycles; unloading.
#include <gtest/gtest.h>

#include "engine/content/Bundle.h"
#include "engine/content/BundleWriter.h"
#include "engine/content/Texture.h"
#include "engine/core/Describe.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/scene/Template.h"
#include "tests/engine/content/BundleFixtures.h"
#include "tests/support/TempDir.h"

namespace engine {
namespace {

// Shaped like the menu textures a catalogue item's content carries.
class MenuTextures : public Component {
public:
    // Order counts here: kMenu lists "t1" and then "sub/t2", and the first test checks the
    // elements by index.
    std::vector<std::shared_ptr<Texture>> targets;
    std::vector<int> sizes;
    Ref<GameObject> panel;
    // In kMenu two components point at each other through this field, so references have to
    // resolve whichever of the two is built first.
    Ref<MenuTextures> twin;
    // Holds a whole template as an asset. Holding fills it in, which is how the tests chain one
    // template to another.
    std::shared_ptr<TemplateAsset> extra;
    // Left out of Describe, so a template's text has no field for it. It rises only through Show,
    // which makes it a count of the events that reached this particular component.
    int shown = 0;
    void Show() { ++shown; }
    static void Describe(TypeBuilder<MenuTextures>& t) {
        // These strings are the keys used under "fields" and "method" in the template texts below,
        // so renaming one here means changing the texts too.
        t.Field("targets", &MenuTextures::targets)
            .Field("sizes", &MenuTextures::sizes)
            .Field("panel", &MenuTextures::panel)
            .Field("twin", &MenuTextures::twin)
            .Field("extra", &MenuTextures::extra)
            .Method("Show", &MenuTextures::Show);
    }
};

class Clicker : public Component {
public:
    BoundEvent onClick;
    static void Describe(TypeBuilder<Clicker>& t) { t.Field("onClick", &Clicker::onClick); }
};

// The "id" values are labels that "ref" and "target" look up, and they may stand on an object
// ("panel") or a component ("menu", "twin"). The first component names "panel" and "twin" before
// either has appeared, so the text also covers forward references. Clicker's event points back up
// the tree at "menu".
const char* kMenu = R"({"objects": [
  {"name": "Menu", "id": "root", "components": [
     {"type": "MenuTextures", "id": "menu", "fields": {
        "targets": [{"asset": "t1"}, {"asset": "sub/t2"}], "sizes": [16, 8],
        "panel": {"ref": "panel"}, "twin": {"ref": "twin"}}}],
   "children": [
     {"name": "Panel", "id": "panel", "components": [
        {"type": "Clicker", "events": {"onClick": [{"target": "menu", "method": "Show"}]}}]},
     {"name": "Twin", "components": [{"type": "MenuTextures", "id": "twin", "fields": {"twin": {"ref": "menu"}}}]}]}]})";

// Builds a one-object template whose "extra" field names the given asset: Holding("Pong") yields
// "extra": {"asset": "Pong"}. The name is pasted in without escaping, so it must not contain
// quotes or backslashes.
std::string Holding(const std::string& asset) {
    return R"({"objects": [{"name": "H", "components": [{"type": "MenuTextures", "fields": {"extra": {"asset": ")" +
           asset + R"("}}}]}]})";
}

struct BundleTemplateTest : ::testing::Test {
    // Runs once, before the first fixture is built. The names must match the "type" values in the
    // template texts, and have to be registered before a template is loaded.
    static void SetUpTestSuite() {
        RegisterComponent<MenuTextures>("MenuTextures");
        RegisterComponent<Clicker>("Clicker");
    }
    // Declared first because the initializer of file uses it. Members are destroyed in reverse
    // order, so the folder also outlasts the world and the log capture.
    vireo::test::TempDir dir;
    World world;
    LogCapture log;
    std::filesystem::path file = dir.Path() / "item.bundle";

    // Writing is expected to succeed even though "Broken" names an asset that is not there and
    // "Ping" and "Pong" name each other. Those references only matter when a template is loaded.
    BundleTemplateTest() {
        BundleWriter w("item");
        w.Add("t1", AssetType::Texture, "assets/t1.png", test::MakePng(16, 16, 1));
        w.Add("sub/t2", AssetType::Texture, "assets/sub/t2.png", test::MakePng(8, 8, 2));
        w.Add("ItemMenuTextures", AssetType::Template, "assets/ItemMenuTextures.json",
              test::Text(kMenu));
        w.Add("Broken", AssetType::Template, "assets/Broken.json", test::Text(Holding("nowhere")));
        w.Add("Ping", AssetType::Template, "assets/Ping.json", test::Text(Holding("Pong")));
        w.Add("Pong", AssetType::Template, "assets/Pong.json", test::Text(Holding("Ping")));
        w.Add("Outer", AssetType::Template, "assets/Outer.json",
              test::Text(Holding("ItemMenuTextures")));
        EXPECT_EQ(w.Write(file).error(), "");
    }
    // Each call reads the file into a separate Bundle. A failure is recorded but does not stop the
    // test, and the caller then gets null.
    std::shared_ptr<Bundle> Open() {
        auto b = Bundle::LoadFromFile(file);
        EXPECT_TRUE(b) << b.error();
        return b.value_or(nullptr);
    }
};

TEST_F(BundleTemplateTest, TemplateSurvivesPackLoadAndTwoInstantiations) {
    auto bundle = Open();
    auto request = bundle->LoadAssetAsync("ItemMenuTextures");
    // The request is only looked at after a frame, since asynchronous results are delivered while
    // a world runs one.
    world.RunFrame(1 / 60.0);
    ASSERT_TRUE(request->IsDone());
    auto menu = request->Get<TemplateAsset>();
    ASSERT_NE(menu, nullptr) << request->Error();
    ASSERT_NE(menu->Root(), nullptr);
    EXPECT_FALSE(menu->Root()->ActiveInHierarchy());  // held out of the scene

    auto t1 = bundle->LoadAsset<Texture>("t1").value_or(nullptr);
    auto t2 = bundle->LoadAsset<Texture>("sub/t2").value_or(nullptr);
    GameObject* parent = world.CreateObject("arObjectsRoot");
    for (int i = 0; i < 2; ++i) {
        GameObject* copy = Instantiate(*menu->Root(), &parent->GetTransform());
        auto* m = copy->GetComponent<MenuTextures>();
        ASSERT_NE(m, nullptr);
        ASSERT_EQ(m->targets.size(), 2u);
        EXPECT_EQ(m->targets[0], t1);  // the bundle's own texture objects, shared
        EXPECT_EQ(m->targets[1], t2);
        // The two textures differ in size, 16 and 8 pixels, so a width of 8 shows that the second
        // name was not resolved to the first picture.
        EXPECT_EQ(m->targets[1]->Width(), 8);
        EXPECT_EQ(m->sizes, (std::vector<int>{16, 8}));
        GameObject* panel = &copy->GetTransform().Find("Panel")->GetGameObject();
        auto* twin =
            copy->GetTransform().Find("Twin")->GetGameObject().GetComponent<MenuTextures>();
        // References inside the tree must lead to this copy's own objects, unlike the textures,
        // which are shared by all copies.
        EXPECT_EQ(m->panel.Get(), panel);
        EXPECT_EQ(m->twin.Get(), twin);
        EXPECT_EQ(twin->twin.Get(), m);
        panel->GetComponent<Clicker>()->onClick.Invoke();
        EXPECT_EQ(m->shown, 1);  // this copy's method, not the template's or the other copy's
    }
    EXPECT_EQ(menu->Root()->GetComponent<MenuTextures>()->shown, 0);
    EXPECT_EQ(parent->GetTransform().ChildCount(), 2);
}

TEST_F(BundleTemplateTest, BadReferencesAndCyclesFailTheTemplateOnly) {
    auto bundle = Open();
    const auto broken = bundle->LoadAsset<TemplateAsset>("Broken");
    EXPECT_FALSE(broken);
    EXPECT_NE(broken.error().find("no asset named 'nowhere'"), std::string::npos) << broken.error();
    // Loading "Ping" needs "Pong", which needs "Ping" again while it is still being loaded. The
    // returned error only has to name "Ping"; the explanation of the cycle is looked for in the
    // log.
    const auto ping = bundle->LoadAsset<TemplateAsset>("Ping");
    EXPECT_FALSE(ping);
    EXPECT_NE(ping.error().find("Ping"), std::string::npos) << ping.error();
    EXPECT_TRUE(log.Contains(LogLevel::Error, "its templates refer back to it"));
    // A template holding another loads both.
    auto outer = bundle->LoadAsset<TemplateAsset>("Outer");
    ASSERT_TRUE(outer) << outer.error();
    EXPECT_EQ((*outer)->Root()->GetComponent<MenuTextures>()->extra,
              bundle->LoadAsset("ItemMenuTextures").value_or(nullptr));
}

TEST_F(BundleTemplateTest, UnloadingWithObjectsDestroysTemplateTreesButNotInstances) {
    auto bundle = Open();
    auto menu = bundle->LoadAsset<TemplateAsset>("ItemMenuTextures").value_or(nullptr);
    ASSERT_NE(menu, nullptr);
    GameObject* copy = Instantiate(*menu->Root());
    // A Ref can be tested after its object is destroyed, which a plain pointer cannot, so the
    // check after the unload uses this and not copy.
    Ref<GameObject> instance = copy;
    // A second bundle from the same file lets one test compare Unload(true) with Unload(false).
    auto kept = Open();
    auto keptMenu = kept->LoadAsset<TemplateAsset>("ItemMenuTextures").value_or(nullptr);

    bundle->Unload(true);
    kept->Unload(false);
    world.RunFrame(1 / 60.0);
    // The handle is still held, but the object tree behind it is gone. Code that keeps a
    // TemplateAsset across Unload(true) must therefore expect a null root.
    EXPECT_EQ(menu->Root(), nullptr);
    ASSERT_TRUE(instance);
    EXPECT_EQ(instance->GetComponent<MenuTextures>()->targets.size(), 2u);
    EXPECT_NE(instance->GetComponent<MenuTextures>()->targets[0], nullptr);
    ASSERT_NE(keptMenu->Root(), nullptr);  // held by us, so it stays
    keptMenu.reset();
}

}  // namespace
}  // namespace engine
