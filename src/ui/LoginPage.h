#pragma once
// The login page: offers to skip the login and go on to the catalogue. The social-login
// hooks are kept for the scene's buttons and do nothing.
//
//   // bound in the scene: "events": {"onClick": [{"target": "login", "method": "SkipLogin"}]}
//   login->SkipLogin();   // slides to onLoginPage (forward, no return link)
#include "engine/core/Component.h"
#include "engine/core/DescribeFwd.h"
#include "engine/core/Ref.h"
#include "src/ui/MessagePanel.h"
#include "src/ui/Page.h"
#include "src/ui/PageHandler.h"

namespace vireo {

class LoginPage : public engine::Component {
public:
    engine::Ref<PageHandler> pageHandler;
    engine::Ref<MessagePanel> messagePanel;
    engine::Ref<Page> categoriesListPage;
    engine::Ref<Page> onLoginPage;

    void SkipLogin();
    void LoginWithFacebook() {}
    void OnInitCompleted() {}
    void OnLoginComplete() {}

    static void Describe(engine::TypeBuilder<LoginPage>& t);
};

}  // namespace vireo
