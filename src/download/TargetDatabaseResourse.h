#pragma once
// An image-target database that an item's AR content needs: two files of the item's
// registry, [0] the binary database and [1] its XML description (delivered byte-shifted by
// the content server), fetched into the content cache sub-folder "TargetDatabase" under
// their resource names (the description with ".xml" added).
//
//   // In content: {"type": "TargetDatabaseResourse", "fields": {"databaseName": "Lamp",
//   //              "resourceInfos": ["lamp.dat", "lamp"]}}   // lamp.dat, lamp.xml
//   db->InitializeDownloadInfo(*item);
//   db->DownloadResource();
//   ... once db->DownloadFinished():
//   db->CreateResource();   // checks for the description; DescriptionFilePath() then holds it
//   db->databaseCreated.Add(this, &LampTarget::DatabaseReady);
#include <string>

#include "engine/core/Event.h"
#include "src/download/ArExtraDownloadResource.h"
#include "src/download/ObjectDownload.h"

namespace vireo {

class TargetDatabaseResourse : public ArExtraDownloadResource<FileDownload> {
public:
    static constexpr const char* kDescriptionSuffix = ".xml";

    std::string databaseName;
    const std::string& DatabaseName() const { return databaseName; }
    // Raised once the database is usable by the tracking layer (which nothing does yet).
    engine::Event<> databaseCreated;

    // Starts the two downloads: the binary file under its resource name, the description
    // under its resource name + ".xml", decoded. Entries without a record are skipped.
    void DownloadResource() override;
    // Once every download has finished, takes the description's path (the error "no database
    // path found" when there is none); nothing while a download is unfinished.
    void CreateResource() override;
    // Releases this component's hold on the download of every entry's address.
    void FreeResources() override;

    // The files found by the last CreateResource(); empty before.
    const std::string& DatabaseFilePath() const { return databaseFilePath_; }
    const std::string& DescriptionFilePath() const { return descriptionFilePath_; }

    static void Describe(engine::TypeBuilder<TargetDatabaseResourse>& t);

private:
    void Request(const ResourceInfo& entry, const std::string& fileName, bool shifted);
    std::string databaseFilePath_;
    std::string descriptionFilePath_;
};

}  // namespace vireo
