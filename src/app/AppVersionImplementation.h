#pragma once
// Switches the scene between the product's two editions: the objects of one edition are
// switched on and those of the other off when the component is created.
//
//   version->version = AppVersionImplementation::CurrentVersion::VireoKids;  // or --edition kids
//   version->GetVersionCategories();   // the edition's categories
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/DescribeFwd.h"
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"
#include "src/catalogue/ArCategory.h"

namespace vireo {

class AppVersionImplementation : public engine::Component {
public:
    enum class CurrentVersion : std::int32_t { Vireo = 0, VireoKids = 1 };

    CurrentVersion version = CurrentVersion::Vireo;
    std::vector<std::shared_ptr<ArCategory>> vireoCategories;
    std::vector<std::shared_ptr<ArCategory>> vireoKidsCategories;
    std::vector<engine::Ref<engine::GameObject>> vireoObjects;
    std::vector<engine::Ref<engine::GameObject>> vireoKidsObjects;

    // The edition every component of this run takes instead of its configured one (the
    // command line's --edition); nullopt: as configured.
    static void SetEditionOverride(std::optional<CurrentVersion> edition);

    void SetVireoVersion();
    void SetVireoKidsVersion();
    // The edition's categories; null for a value that is no edition.
    const std::vector<std::shared_ptr<ArCategory>>* GetVersionCategories() const;

    static void Describe(engine::TypeBuilder<AppVersionImplementation>& t);

protected:
    void Awake() override;
};

}  // namespace vireo
