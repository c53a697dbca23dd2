#pragma once
// The one check a received file passes before it becomes a current bundle of a cache (the
// engine's bundle cache or the application's content cache): it opens as a content bundle
// (archive and index readable) and every archive entry reads back whole, at its declared
// size and with its checksum. Entries are streamed, so the check holds no more than a small
// buffer in memory whatever the bundle's size.
//
//   if (engine::Status whole = engine::CheckReceivedBundle(received, options); !whole)
//       return Fail(whole.error());
#include <filesystem>
#include <string>

#include "engine/content/Bundle.h"
#include "engine/core/Status.h"

namespace engine {

// An error of web_error::kBundleLoadPrefix + the reason when the file is no whole bundle.
Status CheckReceivedBundle(const std::filesystem::path& file, const BundleOptions& options);

}  // namespace engine
