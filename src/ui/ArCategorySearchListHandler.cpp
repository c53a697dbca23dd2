#include "src/ui/ArCategorySearchListHandler.h"

#include "engine/core/Describe.h"
#include "engine/core/GameObject.h"

namespace vireo {

void ArCategorySearchListHandler::Awake() {
    engine::InputField* field = searchField.Get();
    if (!field) return;
    listener_ = field->onValueChanged.AddListener([this](const engine::Value& v) {
        const std::string* text = v.As<std::string>();
        SearchTextChanged(text ? *text : std::string());
    });
    subscribedField_ = field;
}

void ArCategorySearchListHandler::OnDestroy() {
    if (engine::InputField* field = subscribedField_.Get())
        field->onValueChanged.RemoveListener(listener_);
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
