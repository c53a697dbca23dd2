#pragma once
// The contract of a component in an item's AR content that needs files beyond the content
// bundle. The store page calls, for each one found in the content and its children:
// InitializeDownloadInfo(item), DownloadResource(), GetDownloadObjects() (for its progress
// display), and later, when AR starts, CreateResource().
//
//   for (ArDownloadableResource* extra : ArDownloadableResource::InContent(*content)) {
//       extra->InitializeDownloadInfo(*item);
//       extra->DownloadResource();
//       for (ObjectDownload* dl : extra->GetDownloadObjects()) transfers.push_back(dl);
//   }
//   ...
//   bool ready = std::all_of(extras.begin(), extras.end(),
//                            [](auto* e) { return e->DownloadFinished(); });
#include <vector>

namespace engine {
class GameObject;
}

namespace vireo {

class ArCategoryItem;
class ObjectDownload;

class ArDownloadableResource {
public:
    virtual ~ArDownloadableResource();

    // Whether every download this resource started has finished (true when none started).
    virtual bool DownloadFinished() const = 0;
    virtual void DownloadResource() = 0;
    virtual void CreateResource() = 0;
    // Looks up the resource records in the item's registry.
    virtual void InitializeDownloadInfo(const ArCategoryItem& catItem) = 0;
    // The downloads started and still alive, in start order (owned by the download manager:
    // valid for this frame only, ask again after a wait).
    virtual std::vector<ObjectDownload*> GetDownloadObjects() const = 0;

    // Every extra resource on the content object and its descendants, in hierarchy order.
    static std::vector<ArDownloadableResource*> InContent(const engine::GameObject& content,
                                                          bool includeInactive = true);
};

}  // namespace vireo
