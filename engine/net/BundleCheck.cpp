/*
 * Opens a file as a bundle, then verifies its entries, and reports a failure of either step under
 * the same prefix.
 */
#include "engine/net/BundleCheck.h"

#include "engine/net/WebErrors.h"

namespace engine {

Result<std::shared_ptr<Bundle>> CheckReceivedBundle(const std::filesystem::path& file,
                                                    const BundleOptions& options) {
    auto fail = [](const std::string& reason) {
        return Status::Error(std::string(web_error::kBundleLoadPrefix) + reason);
    };
    Result<std::shared_ptr<Bundle>> bundle = Bundle::LoadFromFile(file, options);
    if (!bundle) return fail(bundle.error());
    // The bundle is handed out only after this passes.
    if (Status whole = (*bundle)->VerifyEntries(); !whole) return fail(whole.error());
    return bundle;
}

}  // namespace engine
