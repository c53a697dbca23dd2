#pragma once
// Start-up of a run with a manifest address: the download manager and the manifest handler,
// with a watcher that reads the manifest when it arrives and logs what it holds.
#include <string>

namespace engine {
class World;
}

namespace vireo {

void StartManifestDownload(engine::World& world, const std::string& manifestUrl);

}  // namespace vireo
