#pragma once
// Switches between the category overview and the search lists as the user types: an empty
// search text shows the overview, any other text the search lists.
//
//   "fields": {"categoryListRoot": {"ref": "overview"}, "categorySearchListRoot":
//              {"ref": "searchLists"}, "searchField": {"ref": "search"}}
//   search->SetText("lamp");   // the search lists show, the overview hides
#include "engine/core/Component.h"
#include "engine/core/DescribeFwd.h"
#include "engine/core/Event.h"
#include "engine/core/Ref.h"
#include "engine/ui/InputField.h"

namespace vireo {

class ArCategorySearchListHandler : public engine::Component {
public:
    engine::Ref<engine::GameObject> categoryListRoot;
    engine::Ref<engine::GameObject> categorySearchListRoot;
    engine::Ref<engine::InputField> searchField;

    void SearchTextChanged(const std::string& text);

    static void Describe(engine::TypeBuilder<ArCategorySearchListHandler>& t);

protected:
    void Awake() override;
    void OnDestroy() override;

private:
    void SearchFieldChanged(const engine::Value& value);
    engine::Ref<engine::InputField> subscribedField_;
};

}  // namespace vireo
