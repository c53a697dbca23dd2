#pragma once
// One catalogue item: an AR experience with its descriptive data, access password, AR
// modes and registry of downloadable resources. Items are created by the manifest reader
// (or the catalogue's editing tools) and do not change after loading, except for the cover
// identifier, computed on first use.
//
//   auto item = std::make_shared<vireo::ArCategoryItem>();
//   item->name = "Lamp";
//   item->FavouriteSettingsKey();        // "Lampis_fav"
//   item->CategoryCoverId();             // "Lamp_Copertina" (and remembered)
//   item->LocalizedCategoryItemName();   // the text of categoryItemName, or itself
//   if (item->HasCachedResources()) item->DeleteCachedElements();
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "src/catalogue/ArEnabledModes.h"
#include "src/catalogue/CategoryItemResourceHandler.h"
#include "src/catalogue/HighPrecisionPosition.h"
#include "src/catalogue/Social.h"

namespace engine {
class TemplateAsset;
}

namespace vireo {

class ArCategory;
class BinaryReader;
class BinaryWriter;

class ArCategoryItem {
public:
    ArCategoryItem();
    virtual ~ArCategoryItem();

    std::string name;                    // the identifier: keys settings, cache files, resources
    std::string handlerPrefabName;       // the AR content template's name and resource key
    std::string categoryCoverId;         // the cover resource's key; see CategoryCoverId()
    std::weak_ptr<ArCategory> category;  // editing tools only
    std::shared_ptr<engine::TemplateAsset> handlerPrefab;  // editing tools only
    std::string categoryItemName;  // text key of the display name, or the name itself
    std::string categoryItemAddress;
    std::string categoryItemDescriptionKey;
    std::vector<HighPrecisionPosition> gpsLocations;
    std::vector<std::string> openTimes;  // one line of the opening-times table each
    Social socialInfo;
    std::string acessPassword;  // empty: open to all
    std::vector<std::string> tags;
    ArEnabledModes arEnabledModes = ArEnabledModes::Tracker;
    bool useExtendedTracking = false;
    CategoryItemResourceHandler resourceHandler;
    bool allowInStoreBuild = false;  // not stored in the manifest

    // Called by the store page when it shows and hides the item; nothing by default.
    virtual void StorePageOpened();
    virtual void StorePageClosed();

    // name + "is_fav": holds int 1 in the settings while the item is a favourite.
    std::string FavouriteSettingsKey() const;
    // The template's name when a template is set, else handlerPrefabName.
    std::string HandlerPrefabName() const;
    void SetHandlerPrefabName(std::string value) { handlerPrefabName = std::move(value); }
    // categoryCoverId, first set to name + "_Copertina" when it is empty.
    const std::string& CategoryCoverId();
    // The text of categoryItemName, or categoryItemName itself when that text is empty.
    std::string LocalizedCategoryItemName() const;

    // The item's manifest record.
    void Serialize(BinaryWriter& writer) const;
    void Deserialize(BinaryReader& reader);

    // Whether the content cache holds a file of any resource (by its address, or its
    // bundle name for a content bundle). Every resource is checked.
    bool HasCachedResources() const;
    // Deletes every cached file of the item's resources from the content cache.
    void DeleteCachedElements() const;
};

}  // namespace vireo
