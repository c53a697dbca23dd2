#pragma once
// Shows its object only while the content language picker has its code selected. It
// follows the picker that is LanguageSelection::Instance when it is created, and applies
// the picker's current code when first enabled.
//
//   auto* caption = italianCaption->AddComponent<vireo::LanguageObject>();
//   caption->locale = "IT";    // active while "IT" is selected, inactive otherwise
//
// One created before any picker subscribes, when first enabled, to the picker there is by
// then; with none at all it logs a warning and stays as it is.
#include <string>

#include "engine/core/Component.h"
#include "engine/core/DescribeFwd.h"
#include "engine/core/Ref.h"

namespace vireo {

class LanguageSelection;

class LanguageObject : public engine::Component {
public:
    std::string locale;

    // Makes the object active when `changedLocale` equals locale (exactly), else inactive.
    void LanguageChanged(const std::string& changedLocale);

    static void Describe(engine::TypeBuilder<LanguageObject>& t);

protected:
    void Awake() override;
    void Start() override;
    void OnDestroy() override;

private:
    void Subscribe();
    engine::Ref<LanguageSelection> selection_;
};

}  // namespace vireo
