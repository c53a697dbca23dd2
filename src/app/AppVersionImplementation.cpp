/*
 * Picks one of two editions when the component awakes and switches the scene objects to match. An
 * edition set for the whole run replaces the configured one, and the category getter follows the
 * same field.
 */
#include "src/app/AppVersionImplementation.h"

#include "engine/core/Describe.h"

namespace vireo {
namespace {

// A function-local static, built on first use, so it can be set before any component exists.
std::optional<AppVersionImplementation::CurrentVersion>& EditionOverride() {
    static std::optional<AppVersionImplementation::CurrentVersion> edition;
    return edition;
}

void SetAll(const std::vector<engine::Ref<engine::GameObject>>& objects, bool active) {
    for (const auto& o : objects) {
        if (o) o->SetActive(active);
    }
}

}  // namespace

void AppVersionImplementation::SetEditionOverride(std::optional<CurrentVersion> edition) {
    EditionOverride() = edition;
}

void AppVersionImplementation::Awake() {
    // Overwrites the configured version, so later category queries agree with the objects shown. A
    // value outside the enum leaves the objects as they were.
    if (EditionOverride()) version = *EditionOverride();
    if (version == CurrentVersion::VireoKids) {
        SetVireoKidsVersion();
    } else if (version == CurrentVersion::Vireo) {
        SetVireoVersion();
    }
}

void AppVersionImplementation::SetVireoVersion() {
    // Off before on: an object listed in both editions ends up active.
    SetAll(vireoKidsObjects, false);
    SetAll(vireoObjects, true);
}

void AppVersionImplementation::SetVireoKidsVersion() {
    SetAll(vireoObjects, false);
    SetAll(vireoKidsObjects, true);
}

const std::vector<std::shared_ptr<ArCategory>>* AppVersionImplementation::GetVersionCategories()
    const {
    switch (version) {
        case CurrentVersion::Vireo:
            // Points into this component, so the caller must not keep it beyond the component's
            // life.
            return &vireoCategories;
        case CurrentVersion::VireoKids:
            return &vireoKidsCategories;
    }
    return nullptr;
}

void AppVersionImplementation::Describe(engine::TypeBuilder<AppVersionImplementation>& t) {
    t.Field("version", &AppVersionImplementation::version)
        .Field("vireoObjects", &AppVersionImplementation::vireoObjects)
        .Field("vireoKidsObjects", &AppVersionImplementation::vireoKidsObjects)
        .Method("SetVireoVersion", &AppVersionImplementation::SetVireoVersion)
        .Method("SetVireoKidsVersion", &AppVersionImplementation::SetVireoKidsVersion);
}

}  // namespace vireo
