#pragma once
// The one check a received file passes before it becomes a current bundle of a cache (the
// engine's bundle cache or the application's content cache): it opens as a content bundle
// (archive and index readable) and every archive entry reads back whole, at its declared
// size and with its checksum. Entries are streamed, so the check holds no more than a small
// buffer in memory whatever the bundle's size. The bundle it opened is handed back, so a
// caller that uses it opens the file once.
//
//   auto whole = engine::CheckReceivedBundle(received, options);
//   if (!whole) return Fail(whole.error());
//   std::shared_ptr<engine::Bundle> bundle = std::move(whole).value();
#include <filesystem>
#include <memory>
#include <string>

#include "engine/content/Bundle.h"
#include "engine/core/Status.h"

namespace engine {

// The opened bundle; an error of web_error::kBundleLoadPrefix + the reason when the file is
// no whole bundle.
Result<std::shared_ptr<Bundle>> CheckReceivedBundle(const std::filesystem::path& file,
                                                    const BundleOptions& options);

}  // namespace engine
