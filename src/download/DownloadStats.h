#pragma once
// The on-screen progress of a transfer: megabytes received of the total, the speed over a
// sliding window, the percentage and a fill bar. Megabytes are 2^20 bytes; numbers follow
// the device's culture ("1.50/3.00 MB", "50.0%"; "1,50/3,00 MB" in Italian).
//
//   stats->Reset(2.f);                         // a 2-second speed window
//   stats->UpdateStats(received, total);       // every frame
#include <memory>
#include <optional>

#include "engine/core/Component.h"
#include "engine/core/DescribeFwd.h"
#include "engine/core/Ref.h"
#include "src/download/RuntimeAppUtils.h"

namespace engine {
class TextBase;
class Image;
}  // namespace engine

namespace vireo {

class DownloadStats : public engine::Component {
public:
    static constexpr double BytesToMB = 1048576.0;

    engine::Ref<engine::TextBase> percentageText;
    engine::Ref<engine::TextBase> totalDownloadText;
    engine::Ref<engine::TextBase> downloadSpeedText;
    engine::Ref<engine::Image> fillImage;
    std::optional<RuntimeAppUtils::DownloadSpeed> downloadSpeed;
    float DownloadCompletion = 0.f;

    void Reset(float smoothingFactor);
    void UpdateStats(std::int64_t downloaded, std::int64_t totalToDownload);
    void Show() { SetVisibility(true); }
    void Hide() { SetVisibility(false); }
    void SetVisibility(bool visible);
    void FreeResources();

    static void Describe(engine::TypeBuilder<DownloadStats>& t);
};

}  // namespace vireo
