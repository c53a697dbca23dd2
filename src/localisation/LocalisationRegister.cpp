/*
 * Makes the localised components known to the engine under fixed names, after the interface and
 * media components they sit on.
 */
#include "src/localisation/LocalisationRegister.h"

#include "engine/core/Describe.h"
#include "engine/media/Register.h"
#include "engine/ui/Register.h"
#include "src/localisation/LanguageDropdown.h"
#include "src/localisation/LanguageObject.h"
#include "src/localisation/LanguageSelection.h"
#include "src/localisation/MultiLanguageAudio.h"
#include "src/localisation/MultiLanguageImage.h"
#include "src/localisation/MultiLanguageText.h"

namespace vireo {

void RegisterLocalisationComponents() {
    engine::RegisterUiComponents();
    engine::RegisterMediaComponents();
    // This class is abstract, as its Refresh is pure virtual, so its entry serves as the base that
    // the next three descriptions name. The strings are the type names written in scene files: a
    // class may be renamed, but changing its string breaks existing files.
    engine::RegisterComponent<MultiLanguageComponent>("MultiLanguageComponent");
    engine::RegisterComponent<MultiLanguageText>("MultiLanguageText");
    engine::RegisterComponent<MultiLanguageImage>("MultiLanguageImage");
    engine::RegisterComponent<MultiLanguageAudio>("MultiLanguageAudio");
    engine::RegisterComponent<LanguageSelection>("LanguageSelection");
    engine::RegisterComponent<LanguageObject>("LanguageObject");
    engine::RegisterComponent<LanguageDropdown>("LanguageDropdown");
}

}  // namespace vireo
