/*
 * Ties a localised component to the language manager's reload event for as long as it lives, and
 * leads both the first enabling and each reload to the subclass's Refresh.
 */
#include "src/localisation/MultiLanguageComponent.h"

#include "engine/core/Describe.h"
#include "src/localisation/LanguageManager.h"

namespace vireo {

void MultiLanguageComponent::Awake() {
    LanguageManager::onRefresh.Add(this, &MultiLanguageComponent::OnLanguageRefresh);
    isInit = true;
}

void MultiLanguageComponent::Start() {
    Refresh();
}

void MultiLanguageComponent::OnDestroy() {
    // isInit records that the subscription was made, so a component destroyed without it has
    // nothing to remove.
    if (!isInit) return;
    LanguageManager::onRefresh.Remove(this, &MultiLanguageComponent::OnLanguageRefresh);
    isInit = false;
}

// Add and Remove must name the same member function; this one is not virtual, so it stays the same
// whichever subclass overrides Refresh.
void MultiLanguageComponent::OnLanguageRefresh() {
    Refresh();
}

void MultiLanguageComponent::Describe(engine::TypeBuilder<MultiLanguageComponent>& t) {
    t.Field("LanguageKey", &MultiLanguageComponent::LanguageKey)
        .Method("Refresh", &MultiLanguageComponent::Refresh);
}

}  // namespace vireo
