/*
 * Turns raw byte counts into three texts and a fill bar. Reset() starts a new speed measurement
 * and blanks the display, UpdateStats() then refreshes it from running totals, and FreeResources()
 * ends the measurement. Each widget is optional: one that does not resolve is skipped.
 */
#include "src/download/DownloadStats.h"

#include "engine/core/Describe.h"
#include "engine/core/GameObject.h"
#include "engine/text/NumberFormat.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"

namespace vireo {

void DownloadStats::Describe(engine::TypeBuilder<DownloadStats>& t) {
    t.Field("percentageText", &DownloadStats::percentageText)
        .Field("totalDownloadText", &DownloadStats::totalDownloadText)
        .Field("downloadSpeedText", &DownloadStats::downloadSpeedText)
        .Field("fillImage", &DownloadStats::fillImage)
        .Method("Show", &DownloadStats::Show)
        .Method("Hide", &DownloadStats::Hide);
}

void DownloadStats::Reset(float smoothingFactor) {
    if (downloadSpeed) downloadSpeed->Dispose();
    downloadSpeed.emplace(smoothingFactor, GetTime());
    UpdateStats(0, 0);
}

// With 786432 of 1048576 bytes the completion is 0.75, shown as 0.75/1.00 MB and 75.0%. An unknown
// total (zero or less) gives 0 instead of a division by zero.
void DownloadStats::UpdateStats(std::int64_t downloaded, std::int64_t totalToDownload) {
    DownloadCompletion = totalToDownload <= 0
                             ? 0.f
                             : static_cast<float>(static_cast<double>(downloaded) /
                                                  static_cast<double>(totalToDownload));
    if (auto* t = totalDownloadText.Get()) {
        t->text = engine::FormatNumber(static_cast<double>(downloaded) / BytesToMB, "N2") + "/" +
                  engine::FormatNumber(static_cast<double>(totalToDownload) / BytesToMB, "N2") +
                  " MB";
    }
    // The speed text keeps its last value unless Reset() has created the meter, which takes the
    // running total, not the bytes since the last call.
    if (auto* t = downloadSpeedText.Get(); t && downloadSpeed) {
        t->text =
            engine::FormatNumber(downloadSpeed->GetCurrentSpeed(downloaded) / BytesToMB, "N2") +
            " MB/s";
    }
    if (auto* t = percentageText.Get()) {
        t->text = engine::FormatNumber(static_cast<double>(DownloadCompletion) * 100.0, "N1") + "%";
    }
    if (auto* f = fillImage.Get()) f->fillAmount = DownloadCompletion;
}

void DownloadStats::SetVisibility(bool visible) {
    for (engine::Component* c : {static_cast<engine::Component*>(percentageText.Get()),
                                 static_cast<engine::Component*>(totalDownloadText.Get()),
                                 static_cast<engine::Component*>(downloadSpeedText.Get()),
                                 static_cast<engine::Component*>(fillImage.Get())}) {
        // Switches the whole game object, so anything else on it is switched too.
        if (c) c->GetGameObject().SetActive(visible);
    }
}

void DownloadStats::FreeResources() {
    if (downloadSpeed) downloadSpeed->Dispose();
    downloadSpeed.reset();
}

}  // namespace vireo
