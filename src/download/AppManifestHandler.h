#pragma once
// Fetches the manifest from the content server at every start, retrying every 2 seconds for
// as long as it fails, and then offers the downloaded file for reading.
//
//   handler->appManifest.manifestUrl = "https://content.example/manifest.bin";
//   handler->DownloadManifest();
//   ... each frame: if (handler->IsDone) Read(handler->ManifestData->ReadFromBinary());
#include <memory>
#include <string>

#include "engine/core/Component.h"
#include "engine/core/DescribeFwd.h"
#include "engine/core/Ref.h"
#include "src/catalogue/AppManifestInfo.h"

namespace vireo {

class DownloadStats;

class AppManifestHandler : public engine::Component {
public:
    // The file name of the manifest in the root of the content cache.
    static constexpr const char* kManifestFileName = "manifest.bin";
    static constexpr float kRetrySeconds = 2.f;
    // Logged once when the download manager goes while the manifest transfers; the routine
    // then stops (there is nothing left to retry with).
    static constexpr const char* kManagerGone = "the download manager is gone";

    std::shared_ptr<AppManifestInfo::ApplicationManifest> ManifestData;
    bool IsDone = false;
    AppManifestInfo appManifest;
    engine::Ref<DownloadStats> downloadStats;
    // The deployment's manifest address as configured in the scene; copied into appManifest
    // when the component is created (when not empty).
    std::string manifestUrl;

    // Starts the manifest routine with no initial wait.
    void DownloadManifest();

    // The address every handler of this run uses instead of its own (empty: none). Set from
    // the command line.
    static void SetManifestUrlOverride(std::string url);
    // The address the next download uses.
    std::string ManifestUrl() const;

    static void Describe(engine::TypeBuilder<AppManifestHandler>& t);

protected:
    void Awake() override;

private:
    engine::Routine ManifestRoutine(float waitTime);
};

}  // namespace vireo
