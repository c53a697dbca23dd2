#pragma once
// The base of the localised components: follows the language manager's reloads and
// re-reads its content from the current table each time.
//
//   class MultiLanguageBadge : public vireo::MultiLanguageComponent {
//   public:
//       void Refresh() override { label = LanguageManager::GetText(LanguageKey); }
//   };
//
// When created it subscribes Refresh to LanguageManager::onRefresh; when first enabled it
// refreshes; when destroyed it unsubscribes. Subclasses find their elements in Awake and
// then call the base Awake.
#include <string>

#include "engine/core/Component.h"
#include "engine/core/DescribeFwd.h"

namespace vireo {

class MultiLanguageComponent : public engine::Component {
public:
    std::string LanguageKey;

    // Re-reads the current language's content.
    virtual void Refresh() = 0;
    bool IsInit() const { return isInit; }

    static void Describe(engine::TypeBuilder<MultiLanguageComponent>& t);

protected:
    void Awake() override;
    void Start() override;
    void OnDestroy() override;

    bool isInit = false;

private:
    void OnLanguageRefresh();
};

}  // namespace vireo
