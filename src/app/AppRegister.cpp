#include "src/app/AppRegister.h"

#include "src/app/AppVersionImplementation.h"
#include "src/app/InitializationScene.h"
#include "src/app/MainAppHandler.h"

namespace vireo {

void RegisterAppComponents() {
    engine::RegisterComponent<InitializationScene>("InitializationScene");
    engine::RegisterComponent<AppVersionImplementation>("AppVersionImplementation");
    engine::RegisterComponent<MainAppHandler>("MainAppHandler");
}

}  // namespace vireo
