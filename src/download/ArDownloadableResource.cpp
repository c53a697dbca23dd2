/*
 * Anchors the interface's destructor and finds implementers by searching the content for the
 * interface type rather than for a concrete component class.
 */
#include "src/download/ArDownloadableResource.h"

#include "engine/core/GameObject.h"

namespace vireo {

ArDownloadableResource::~ArDownloadableResource() = default;

std::vector<ArDownloadableResource*> ArDownloadableResource::InContent(
    const engine::GameObject& content, bool includeInactive) {
    return content.GetComponentsInChildren<ArDownloadableResource>(includeInactive);
}

}  // namespace vireo
