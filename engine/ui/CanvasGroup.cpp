/*
 * Combines the groups that apply to an object by walking from it to the top of the hierarchy. Each
 * query hands ForEachGroup a callback, which either goes on or ends the walk early.
 */
#include "engine/ui/CanvasGroup.h"

#include <algorithm>

#include "engine/core/Describe.h"
#include "engine/core/GameObject.h"
#include "engine/ui/RectTransform.h"

namespace engine {
namespace {

const CanvasGroup* GroupOn(const GameObject& o) {
    if (const RectTransform* r = RectOf(o)) return r->Parts().group;
    return o.GetComponent<CanvasGroup>();
}

// Calls f on the enabled groups, nearest first, until f returns false or a group ignores its
// parents; that group itself still counts. A disabled group is skipped together with its
// ignoreParentGroups.
template <class F>
void ForEachGroup(const GameObject& object, F&& f) {
    for (const GameObject* o = &object; o; o = o->Parent()) {
        const CanvasGroup* g = GroupOn(*o);
        if (!g || !g->Enabled()) continue;
        if (!f(*g) || g->ignoreParentGroups) return;
    }
}

}  // namespace

float CanvasGroup::EffectiveAlpha(const GameObject& object) {
    float a = 1.f;
    ForEachGroup(object, [&](const CanvasGroup& g) {
        // A group at 0.5 inside one at 0.8 gives 0.4, or 0.5 if the inner one ignores its parents.
        a *= std::clamp(g.alpha, 0.f, 1.f);
        return true;
    });
    return a;
}

bool CanvasGroup::AllowsInteraction(const GameObject& object) {
    bool ok = true;
    // The assigned value also steers the walk: the first false ends it.
    ForEachGroup(object, [&](const CanvasGroup& g) { return ok = g.interactable; });
    return ok;
}

bool CanvasGroup::AllowsRaycasts(const GameObject& object) {
    bool ok = true;
    ForEachGroup(object, [&](const CanvasGroup& g) { return ok = g.blocksRaycasts; });
    return ok;
}

void CanvasGroup::Describe(TypeBuilder<CanvasGroup>& t) {
    t.Field("alpha", &CanvasGroup::alpha)
        .Field("interactable", &CanvasGroup::interactable)
        .Field("blocksRaycasts", &CanvasGroup::blocksRaycasts)
        .Field("ignoreParentGroups", &CanvasGroup::ignoreParentGroups);
}

}  // namespace engine
