/*
 * Registers the toolkit's components and then the page components under the type names scene files
 * use.
 */
#include "src/ui/PageRegister.h"

#include "engine/core/Describe.h"
#include "engine/ui/Register.h"
#include "src/ui/LoginPage.h"
#include "src/ui/MessagePanel.h"
#include "src/ui/Page.h"
#include "src/ui/PageButton.h"
#include "src/ui/PageCurtain.h"
#include "src/ui/PageHandler.h"

namespace vireo {

void RegisterPageComponents() {
    engine::RegisterUiComponents();
    // Referenced types first, so references name them.
    engine::RegisterComponent<Page>("Page");
    engine::RegisterComponent<MessagePanel>("MessagePanel");
    // PageHandler and PageButton refer to each other, so one of them has to precede a type it
    // references.
    engine::RegisterComponent<PageHandler>("PageHandler");
    engine::RegisterComponent<PageButton>("PageButton");
    engine::RegisterComponent<PageCurtain>("PageCurtain");
    engine::RegisterComponent<LoginPage>("LoginPage");
}

}  // namespace vireo
