#pragma once
// A link button: opens its address with the system's link handler (browser, dialler, mail
// or maps application, by the address's scheme). Addresses the handler does not allow are
// refused there, with a warning.
//
//   //   "OpenUrl": {"id": "site", "fields": {"URL": "https://example.com"}}
//   //   "Button": {"events": {"onClick": [{"target": "site", "method": "OpenLink"}]}}
//   site->Trigger();                           // the same as OpenLink
#include <string>

#include "engine/core/Component.h"
#include "engine/core/DescribeFwd.h"

namespace vireo {

class OpenUrl : public engine::Component {
public:
    std::string URL;

    void OpenLink();
    void Trigger() { OpenLink(); }

    static void Describe(engine::TypeBuilder<OpenUrl>& t);
};

}  // namespace vireo
