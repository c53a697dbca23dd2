/*
 * Describes the mask's one setting by name to the type builder.
 */
#include "engine/ui/Mask.h"

#include "engine/core/Describe.h"

namespace engine {

void Mask::Describe(TypeBuilder<Mask>& t) {
    t.Field("showMaskGraphic", &Mask::showMaskGraphic);
}

}  // namespace engine
