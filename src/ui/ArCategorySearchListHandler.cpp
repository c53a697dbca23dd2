/*
 * Shows one of two roots, the category overview or the search lists, according to whether the
 * search text is empty. Awake subscribes to the input field, each change arrives as a generic
 * value, and SearchTextChanged sets both roots from its text.
 */
#include "src/ui/ArCategorySearchListHandler.h"

#include "engine/core/Describe.h"
#include "engine/core/GameObject.h"

namespace vireo {

void ArCategorySearchListHandler::Awake() {
    engine::InputField* field = searchField.Get();
    if (!field) return;
    field->onValueChanged.AddListener(this, &ArCategorySearchListHandler::SearchFieldChanged);
    // Remembered apart from searchField, so OnDestroy unsubscribes from this very field even if
    // searchField has since been pointed elsewhere.
    subscribedField_ = field;
}

void ArCategorySearchListHandler::OnDestroy() {
    if (engine::InputField* field = subscribedField_.Get())
        field->onValueChanged.RemoveListener(this,
                                             &ArCategorySearchListHandler::SearchFieldChanged);
}

void ArCategorySearchListHandler::SearchFieldChanged(const engine::Value& value) {
    const std::string* text = value.As<std::string>();
    // A value that holds no string counts as empty text and brings the overview back.
    SearchTextChanged(text ? *text : std::string());
}

void ArCategorySearchListHandler::SearchTextChanged(const std::string& text) {
    const bool searching = !text.empty();
    if (categoryListRoot) categoryListRoot->SetActive(!searching);
    if (categorySearchListRoot) categorySearchListRoot->SetActive(searching);
}

void ArCategorySearchListHandler::Describe(engine::TypeBuilder<ArCategorySearchListHandler>& t) {
    t.Field("categoryListRoot", &ArCategorySearchListHandler::categoryListRoot)
        .Field("categorySearchListRoot", &ArCategorySearchListHandler::categorySearchListRoot)
        .Field("searchField", &ArCategorySearchListHandler::searchField);
}

}  // namespace vireo
