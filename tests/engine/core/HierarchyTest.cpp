// Scene objects: transforms, the ordered hierarchy, activation, component look-ups, deferred
// destroy and weak references.
#include <gtest/gtest.h>

#include <glm/gtc/epsilon.hpp>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"

namespace engine {
namespace {

// Small worlds are built by hand and then queried through transforms, names, component look-ups
// and weak references. Activation and destruction are checked both at the call and after it, since
// switching an object off takes effect at once while a destroy waits for the frame to run. The tag
// components carry a number, so a look-up's result shows which objects were visited and in what
// order.
class Tag : public Component {
public:
    explicit Tag(int v = 0) : value(v) {}
    int value;
};
// Lets the look-ups show that a search for the base finds the derived type, but not the other way
// round.
class SpecialTag : public Tag {
public:
    explicit SpecialTag(int v) : Tag(v) {}
};

// Compares each axis with an absolute tolerance of 0.0001, since rotations and scales leave small
// rounding errors that an exact comparison would trip over.
bool Near(const glm::vec3& a, const glm::vec3& b) {
    return glm::all(glm::epsilonEqual(a, b, 1e-4f));
}

std::vector<std::string> ChildNames(const Transform& t) {
    std::vector<std::string> names;
    for (int i = 0; i < t.ChildCount(); ++i) names.push_back(t.GetChild(i)->GetName());
    return names;
}

TEST(Transform, WorldAndLocalSpacesCompose) {
    World world;
    Transform& parent = world.CreateObject("P")->GetTransform();
    Transform& child = world.CreateObject("C", &parent)->GetTransform();
    parent.SetLocalPosition({10, 0, 0});
    parent.SetLocalEulerAngles({0, 90, 0});
    parent.SetLocalScale({2, 2, 2});
    child.SetLocalPosition({1, 0, 0});
    // Yaw 90° turns +x into -z; the parent's scale doubles the offset.
    EXPECT_TRUE(Near(child.Position(), {10, 0, -2}));
    EXPECT_TRUE(Near(child.LossyScale(), {2, 2, 2}));
    // Sets a world position, so the local one is worked back: (10, 4, 0) less the parent's (10, 0,
    // 0) is (0, 4, 0), the yaw leaves y alone, and scale 2 halves it to (0, 2, 0).
    child.SetPosition({10, 4, 0});
    EXPECT_TRUE(Near(child.LocalPosition(), {0, 2, 0}));
    EXPECT_TRUE(Near(child.EulerAngles(), {0, 90, 0}));
    EXPECT_TRUE(Near(parent.InverseTransformPoint(parent.TransformPoint({3, 1, 2})), {3, 1, 2}));
}

TEST(Transform, ReparentingKeepsWorldPoseOrLocalPose) {
    World world;
    Transform& a = world.CreateObject("A")->GetTransform();
    Transform& b = world.CreateObject("B")->GetTransform();
    Transform& c = world.CreateObject("C")->GetTransform();
    a.SetLocalPosition({5, 0, 0});
    a.SetLocalScale({2, 2, 2});
    b.SetLocalPosition({1, 1, 1});
    c.SetLocalPosition({1, 1, 1});
    // True keeps the world pose: b must still appear at (1, 1, 1) with scale 1, although its new
    // parent is moved and doubled.
    b.SetParent(&a, true);
    EXPECT_TRUE(Near(b.Position(), {1, 1, 1}));
    EXPECT_TRUE(Near(b.LossyScale(), {1, 1, 1}));
    // False keeps the local pose, so the world position moves: 5 + 2 * 1 = 7 on x and 2 * 1 = 2 on
    // y and z.
    c.SetParent(&a, false);
    EXPECT_TRUE(Near(c.LocalPosition(), {1, 1, 1}));
    EXPECT_TRUE(Near(c.Position(), {7, 2, 2}));
    // A cycle is refused.
    a.SetParent(&b);
    EXPECT_EQ(a.Parent(), nullptr);
}

TEST(Transform, SiblingOrder) {
    World world;
    Transform& root = world.CreateObject("R")->GetTransform();
    for (const char* n : {"a", "b", "c", "d"}) world.CreateObject(n, &root);
    Transform* c = root.Find("c");
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->GetSiblingIndex(), 2);
    c->SetAsFirstSibling();
    EXPECT_EQ(ChildNames(root), (std::vector<std::string>{"c", "a", "b", "d"}));
    c->SetAsLastSibling();
    EXPECT_EQ(ChildNames(root), (std::vector<std::string>{"a", "b", "d", "c"}));
    // The index is the child's final place, counted with c already taken out: a, b, d becomes a,
    // c, b, d.
    c->SetSiblingIndex(1);
    EXPECT_EQ(ChildNames(root), (std::vector<std::string>{"a", "c", "b", "d"}));
    // An index past the end is clamped to the last place.
    c->SetSiblingIndex(99);
    EXPECT_EQ(ChildNames(root), (std::vector<std::string>{"a", "b", "d", "c"}));
    root.GetChild(0)->SetParent(&root);  // same parent: stays where it is
    EXPECT_EQ(ChildNames(root), (std::vector<std::string>{"a", "b", "d", "c"}));

    // Moving the root first makes the two ways of detaching differ: the children have local
    // position zero, so b is found at (0, 3, 0) only if its world position was kept.
    root.SetLocalPosition({0, 3, 0});
    root.DetachChildren();
    EXPECT_EQ(root.ChildCount(), 0);
    ASSERT_NE(world.Find("b"), nullptr);
    EXPECT_TRUE(Near(world.Find("b")->GetTransform().Position(), {0, 3, 0}));
    EXPECT_EQ(world.Find("b")->GetTransform().Parent(), nullptr);
}

TEST(GameObject, ActivationFollowsTheHierarchy) {
    World world;
    GameObject* a = world.CreateObject("A");
    GameObject* b = world.CreateObject("B", &a->GetTransform());
    GameObject* c = world.CreateObject("C", &b->GetTransform());
    c->SetActive(false);
    a->SetActive(false);
    // Only the inherited state changes; b's own flag stays true, which is what lets it come back
    // when a is activated.
    EXPECT_FALSE(b->ActiveInHierarchy());
    EXPECT_TRUE(b->ActiveSelf());
    a->SetActive(true);
    EXPECT_TRUE(b->ActiveInHierarchy());
    // c was switched off itself, so activating its ancestor does not bring it back.
    EXPECT_FALSE(c->ActiveInHierarchy());
    // Moving under an inactive parent deactivates in the hierarchy.
    GameObject* off = world.CreateObject("Off");
    off->SetActive(false);
    b->GetTransform().SetParent(&off->GetTransform());
    EXPECT_FALSE(b->ActiveInHierarchy());
    // The name look-up skips inactive objects, so b is not found even by its plain name.
    EXPECT_EQ(world.Find("B"), nullptr);
    EXPECT_EQ(world.Find("A/B"), nullptr);
}

TEST(GameObject, ComponentLookupsWalkTheHierarchyInOrder) {
    World world;
    GameObject* root = world.CreateObject("Root");
    GameObject* first = world.CreateObject("First", &root->GetTransform());
    GameObject* deep = world.CreateObject("Deep", &first->GetTransform());
    GameObject* second = world.CreateObject("Second", &root->GetTransform());
    // Tags are added out of hierarchy order on purpose. The expected 0, 1, 2, 3 then comes from
    // walking parents before children and one whole branch before the next, not from the order of
    // adding.
    deep->AddComponent<Tag>(2);
    first->AddComponent<SpecialTag>(1);
    second->AddComponent<Tag>(3);
    root->AddComponent<Tag>(0);
    first->SetActive(false);

    auto values = [](const std::vector<Tag*>& tags) {
        std::vector<int> v;
        for (Tag* t : tags) v.push_back(t->value);
        return v;
    };
    // The inactive First hides Deep below it as well, so both 1 and 2 are missing.
    EXPECT_EQ(values(root->GetComponentsInChildren<Tag>()), (std::vector<int>{0, 3}));
    EXPECT_EQ(values(root->GetComponentsInChildren<Tag>(true)), (std::vector<int>{0, 1, 2, 3}));
    EXPECT_EQ(root->GetComponentInChildren<SpecialTag>(), nullptr);
    ASSERT_NE(root->GetComponentInChildren<SpecialTag>(true), nullptr);
    // The walk upwards begins with the object itself, so Deep's own 2 comes first.
    EXPECT_EQ(values(deep->GetComponentsInParent<Tag>(true)), (std::vector<int>{2, 1, 0}));
    EXPECT_EQ(values(deep->GetComponentsInParent<Tag>()),
              (std::vector<int>{0}));  // inactive ones skipped
    EXPECT_EQ(second->GetComponentInParent<Tag>()->value, 3);
    EXPECT_EQ(root->GetComponent<SpecialTag>(), nullptr);
    EXPECT_EQ(first->GetComponent<Tag>()->value, 1);  // a derived type matches its base
    EXPECT_NE(root->GetComponent<Transform>(), nullptr);
    // One inactive object on the path is enough to make the whole path fail.
    EXPECT_EQ(world.Find("Root/First/Deep"), nullptr);
    first->SetActive(true);
    EXPECT_EQ(world.Find("Root/First/Deep"), deep);
    EXPECT_EQ(world.Find("Deep"), deep);
}

TEST(Destroy, IsDeferredAndNullsReferences) {
    World world;
    GameObject* parent = world.CreateObject("P");
    GameObject* child = world.CreateObject("C", &parent->GetTransform());
    Tag* tag = child->AddComponent<Tag>(7);
    GameObject* keep = world.CreateObject("Keep");
    Tag* lone = keep->AddComponent<Tag>(8);

    Ref<GameObject> parentRef = parent;
    Ref<Tag> tagRef = tag;
    // A reference converted to the base type must go null together with the one it was made from.
    Ref<Component> asBase = tagRef;
    Ref<Tag> loneRef = lone;

    world.Destroy(parent);
    // Destroys just the component; its object Keep has to survive the frame, while destroying
    // parent also takes the child and its tag.
    world.Destroy(lone);
    // Until the frame runs, the objects are intact and may still be used through their references.
    EXPECT_TRUE(parentRef);
    EXPECT_EQ(tagRef->value, 7);
    world.RunFrame(1 / 60.0);
    EXPECT_FALSE(parentRef);
    EXPECT_FALSE(tagRef);
    EXPECT_EQ(asBase.Get(), nullptr);
    EXPECT_FALSE(loneRef);
    EXPECT_EQ(keep->GetComponent<Tag>(), nullptr);
    EXPECT_EQ(world.RootObjects().size(), 1u);

    // A reused slot does not bring an old reference back to life.
    GameObject* fresh = world.CreateObject("Fresh");
    Tag* freshTag = fresh->AddComponent<Tag>(9);
    EXPECT_FALSE(tagRef);
    EXPECT_FALSE(parentRef);
    EXPECT_EQ(Ref<Tag>(freshTag)->value, 9);
}

TEST(Destroy, TransformAloneIsRefused) {
    LogCapture log;
    World world;
    GameObject* o = world.CreateObject("O");
    world.Destroy(&o->GetTransform());
    // Runs a frame because destruction is deferred: without it the object would still be there
    // even if the request had been accepted.
    world.RunFrame(1 / 60.0);
    EXPECT_EQ(world.Find("O"), o);
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "cannot be destroyed on its own"));
}

}  // namespace
}  // namespace engine
