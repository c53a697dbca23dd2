/*
 * Turns the catalogue in the demo folder into a manifest and hands its bytes to the running
 * DemoServer, which serves them from memory. Nothing is written to disk. The server has to be
 * started first, because its port becomes part of the addresses inside the manifest.
 */
#include "tools/vireo/DemoContent.h"

#include <fstream>
#include <iterator>
#include <system_error>

#include "src/catalogue/AppManifestInfo.h"
#include "tools/vireo-manifest/CatalogueJson.h"
#include "tools/vireo/DemoServer.h"

namespace vireo {

engine::Result<std::string> PrepareDemoContent(const std::filesystem::path& servedFolder,
                                               DemoServer& server) {
    const auto fail = [](const std::string& reason) { return engine::Status::Error(reason); };
    if (!server.Running()) return fail("the demo content server does not run");
    const std::filesystem::path file = servedFolder / kDemoCatalogueFile;
    std::ifstream in(file, std::ios::binary);
    if (!in) return fail("\"" + file.string() + "\": cannot be read");
    const std::string text((std::istreambuf_iterator<char>(in)), {});
    if (in.bad()) return fail("\"" + file.string() + "\": cannot be read");

    tools::JsonBuildOptions options;
    options.jsonFolder = servedFolder;
    // A manifest built here fits only this run of the server: a restart may pick another port, and
    // the content must then be prepared again.
    options.baseUrl = server.BaseUrl();
    const auto categories = tools::CatalogueFromJson(text, options);
    if (!categories) return fail("\"" + file.string() + "\": " + categories.error());
    server.AddFile(kDemoManifestName,
                   AppManifestInfo::ApplicationManifest::WriteToBytes(*categories, false));
    // BaseUrl() ends in a slash, so the name can be appended directly.
    return server.BaseUrl() + kDemoManifestName;
}

std::filesystem::path DefaultDemoContentFolder() {
    std::error_code ec;
    const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (!ec) {
        const std::filesystem::path installed =
            (exe.parent_path() / ".." / "share" / "vireo" / "demo").lexically_normal();
        if (std::filesystem::is_directory(installed, ec)) return installed;
    }
    // Used when the executable's link cannot be read or no installed folder exists beside it.
    return VIREO_DEMO_CONTENT_BUILT;
}

}  // namespace vireo
