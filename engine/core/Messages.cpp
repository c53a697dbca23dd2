/*
 * Looks a method up by name in each component's type information and invokes it; the upward form
 * repeats this per ancestor and sums the counts.
 */
#include "engine/core/Messages.h"

#include "engine/core/Describe.h"
#include "engine/core/GameObject.h"

namespace engine {

int SendMessage(GameObject& target, const std::string& method, const Value& argument) {
    // From a snapshot: a receiver may add or remove components.
    std::vector<Ref<Component>> receivers;
    for (const auto& c : target.Components()) receivers.emplace_back(c.get());
    int delivered = 0;
    for (auto& ref : receivers) {
        Component* c = ref.Get();
        // Null when an earlier receiver destroyed this component; ones added during delivery
        // aren't in the snapshot and miss the message.
        if (!c) continue;
        const TypeInfo* type = TypeRegistry::Of(*c);
        const MethodInfo* m = type ? type->FindMethod(method) : nullptr;
        if (!m) continue;
        m->invoke(*c, argument);
        ++delivered;
    }
    return delivered;
}

int SendMessageUpwards(GameObject& target, const std::string& method, const Value& argument) {
    std::vector<Ref<GameObject>> chain;
    // The chain is fixed before the first call, so reparenting by a receiver doesn't change who is
    // reached.
    for (GameObject* o = &target; o; o = o->Parent()) chain.emplace_back(o);
    int delivered = 0;
    for (auto& ref : chain) {
        if (GameObject* o = ref.Get()) delivered += SendMessage(*o, method, argument);
    }
    return delivered;
}

}  // namespace engine
