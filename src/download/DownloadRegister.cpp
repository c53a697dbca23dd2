/*
 * Registers four component types with the engine, each under a string equal to its class name.
 * Content finds them by that string, so renaming a class must leave it unchanged.
 */
#include "src/download/DownloadRegister.h"

#include "engine/core/Describe.h"
#include "src/download/AppManifestHandler.h"
#include "src/download/DownloadStats.h"
#include "src/download/ObjectDownloader.h"
#include "src/download/TargetDatabaseResourse.h"

namespace vireo {

void RegisterDownloadComponents() {
    engine::RegisterComponent<ObjectDownloader>("ObjectDownloader");
    engine::RegisterComponent<TargetDatabaseResourse>("TargetDatabaseResourse");
    engine::RegisterComponent<DownloadStats>("DownloadStats");
    engine::RegisterComponent<AppManifestHandler>("AppManifestHandler");
}

}  // namespace vireo
