#include "src/download/DownloadRegister.h"

#include "engine/core/Describe.h"
#include "src/download/ObjectDownloader.h"
#include "src/download/TargetDatabaseResourse.h"

namespace vireo {

void RegisterDownloadComponents() {
    engine::RegisterComponent<ObjectDownloader>("ObjectDownloader");
    engine::RegisterComponent<TargetDatabaseResourse>("TargetDatabaseResourse");
}

}  // namespace vireo
