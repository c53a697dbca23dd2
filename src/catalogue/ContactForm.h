#pragma once
// The contact form that some items open on their store page, as the catalogue sees it: a
// component that publishes itself as the single Instance. The form itself lives with the
// contact subsystem and derives from this class.
//
//   class TalvikForm : public vireo::ContactForm {
//   protected:
//       void Awake() override { PublishInstance(); }
//   public:
//       void OpenForm() override;
//   };
//   if (auto* form = vireo::ContactForm::Instance()) form->OpenForm();
#include "engine/core/Component.h"

namespace vireo {

class ContactForm : public engine::Component {
public:
    // The form published last, or null when there is none (or it was destroyed).
    static ContactForm* Instance();
    // Shows the form and its entry fields.
    virtual void OpenForm() = 0;

protected:
    // Makes this form the Instance (the last one published wins).
    void PublishInstance();
};

}  // namespace vireo
