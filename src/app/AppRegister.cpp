/*
 * Makes the program's component types known to the engine by name, one registration call per
 * library, and connects the catalogue to the translated texts. RegisterApplication is the entry
 * point: the engine's own types go first, then the application's libraries, and the shell's three
 * components last.
 */
#include "src/app/AppRegister.h"

#include "engine/animation/Register.h"
#include "engine/core/Describe.h"
#include "engine/gltf/Register.h"
#include "engine/input/Register.h"
#include "engine/physics/Register.h"
#include "engine/render/Register.h"
#include "engine/ui/Register.h"
#include "src/app/AppVersionImplementation.h"
#include "src/app/InitializationScene.h"
#include "src/app/MainAppHandler.h"
#include "src/ar/ArRegister.h"
#include "src/catalogue/Register.h"
#include "src/catalogue/TextLookup.h"
#include "src/download/DownloadRegister.h"
#include "src/localisation/LanguageManager.h"
#include "src/localisation/LocalisationRegister.h"
#include "src/ui/ListRegister.h"
#include "src/ui/PageRegister.h"
#include "src/ui/WidgetRegister.h"

namespace vireo {

// Each string is the name a scene file uses, so renaming one breaks scenes that mention it.
void RegisterAppComponents() {
    engine::RegisterComponent<InitializationScene>("InitializationScene");
    engine::RegisterComponent<AppVersionImplementation>("AppVersionImplementation");
    engine::RegisterComponent<MainAppHandler>("MainAppHandler");
}

void RegisterApplication() {
    engine::RegisterUiComponents();
    engine::RegisterRenderComponents();
    engine::RegisterPhysicsComponents();
    engine::RegisterInputComponents();
    engine::RegisterGltfAssets();
    engine::RegisterAnimationComponents();
    RegisterCatalogueComponents();
    RegisterLocalisationComponents();
    RegisterPageComponents();
    RegisterWidgetComponents();
    RegisterArComponents();
    RegisterDownloadComponents();
    RegisterListComponents();
    RegisterAppComponents();
    // Only the lookup function is stored here; LanguageManager is asked each time it runs, so
    // texts are not fixed at registration.
    TextLookup::Set([](const std::string& key) { return LanguageManager::GetText(key); });
}

}  // namespace vireo
