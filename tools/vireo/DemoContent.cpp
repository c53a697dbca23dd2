#include "tools/vireo/DemoContent.h"

#include <fstream>
#include <iterator>
#include <system_error>

#include "src/catalogue/AppManifestInfo.h"
#include "tools/vireo-manifest/CatalogueJson.h"
#include "tools/vireo/DemoServer.h"

namespace vireo {

bool PrepareDemoContent(const std::filesystem::path& servedFolder, DemoServer& server,
                        std::string* manifestUrl, std::string* error) {
    const auto fail = [&](const std::string& reason) {
        if (error) *error = reason;
        return false;
    };
    if (!server.Running()) return fail("the demo content server does not run");
    const std::filesystem::path file = servedFolder / kDemoCatalogueFile;
    std::ifstream in(file, std::ios::binary);
    if (!in) return fail("\"" + file.string() + "\": cannot be read");
    const std::string text((std::istreambuf_iterator<char>(in)), {});
    if (in.bad()) return fail("\"" + file.string() + "\": cannot be read");

    tools::JsonBuildOptions options;
    options.jsonFolder = servedFolder;
    options.baseUrl = server.BaseUrl();
    CategoryList categories;
    std::string reason;
    if (!tools::CatalogueFromJson(text, options, categories, &reason))
        return fail("\"" + file.string() + "\": " + reason);
    server.AddFile(kDemoManifestName,
                   AppManifestInfo::ApplicationManifest::WriteToBytes(categories, false));
    if (manifestUrl) *manifestUrl = server.BaseUrl() + kDemoManifestName;
    return true;
}

std::filesystem::path DefaultDemoContentFolder() {
    std::error_code ec;
    const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (!ec) {
        const std::filesystem::path installed =
            (exe.parent_path() / ".." / "share" / "vireo" / "demo").lexically_normal();
        if (std::filesystem::is_directory(installed, ec)) return installed;
    }
    return VIREO_DEMO_CONTENT_BUILT;
}

}  // namespace vireo
