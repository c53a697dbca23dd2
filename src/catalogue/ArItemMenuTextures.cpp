/*
 * Registers the component's five fields by name and member pointer; a field added to the class
 * stays undescribed until it gets its own Field call here.
 */
#include "src/catalogue/ArItemMenuTextures.h"

#include "engine/core/Describe.h"

namespace vireo {

void ArItemMenuTextures::Describe(engine::TypeBuilder<ArItemMenuTextures>& t) {
    t.Field("trackerlessSelectionSprites", &ArItemMenuTextures::trackerlessSelectionSprites)
        .Field("targets", &ArItemMenuTextures::targets)
        .Field("originalTargetSizes", &ArItemMenuTextures::originalTargetSizes)
        .Field("loadTrackerTextures", &ArItemMenuTextures::loadTrackerTextures)
        .Field("useCustomTrackerTextures", &ArItemMenuTextures::useCustomTrackerTextures);
}

}  // namespace vireo
