/*
 * Sends the user from the login page to onLoginPage through the shared page handler, and exposes
 * the methods that scene buttons bind by name.
 */
#include "src/ui/LoginPage.h"

#include "engine/core/Describe.h"

namespace vireo {

void LoginPage::SkipLogin() {
    // With no handler wired the button does nothing, and neither messagePanel nor
    // categoriesListPage plays a part in skipping.
    if (auto* handler = pageHandler.Get()) {
        handler->OpenPage(onLoginPage.Get(), PageHandler::PageAnimationDirection::Left,
                          /*setReturnPage=*/false, /*animate=*/true);
    }
}

void LoginPage::Describe(engine::TypeBuilder<LoginPage>& t) {
    t.Field("pageHandler", &LoginPage::pageHandler)
        .Field("messagePanel", &LoginPage::messagePanel)
        .Field("categoriesListPage", &LoginPage::categoriesListPage)
        .Field("onLoginPage", &LoginPage::onLoginPage)
        .Method("SkipLogin", &LoginPage::SkipLogin)
        .Method("LoginWithFacebook", &LoginPage::LoginWithFacebook)
        .Method("OnInitCompleted", &LoginPage::OnInitCompleted)
        .Method("OnLoginComplete", &LoginPage::OnLoginComplete);
}

}  // namespace vireo
