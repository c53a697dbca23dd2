#pragma once
// A named reference to one of an item's resources, for components that fetch extra
// resources: the name is configured, the record is looked up in the item's registry at run
// time.
//
//   vireo::ResourceInfo extra{"LampGlow"};
//   extra.downloadInfo = item.resourceHandler.GetResource(extra.resourceName);
#include <memory>
#include <string>

#include "src/catalogue/ResourceDownloadInfo.h"

namespace vireo {

struct ResourceInfo {
    std::string resourceName;
    std::shared_ptr<ResourceDownloadInfo> downloadInfo;
};

}  // namespace vireo
