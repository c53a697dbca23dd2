/*
 * Keeps the published contact form in one function-local engine::Ref, so publishing again replaces
 * the form before it.
 */
#include "src/catalogue/ContactForm.h"

#include "engine/core/Ref.h"

namespace vireo {
namespace {

engine::Ref<ContactForm>& Published() {
    static engine::Ref<ContactForm> instance;
    return instance;
}

}  // namespace

ContactForm* ContactForm::Instance() {
    return Published().Get();
}

void ContactForm::PublishInstance() {
    Published() = this;
}

}  // namespace vireo
