#pragma once
// The check a received file passes before it becomes a current bundle of the content
// cache: it opens as a content bundle (archive and index readable) and every archive entry
// reads back whole, at its declared size and with its checksum. Entries are streamed, so
// the check holds no more than a small buffer in memory whatever the bundle's size.
//
//   std::string error;
//   if (!vireo::CheckBundleFile(received, &error)) return Fail(error);   // not kept
#include <filesystem>
#include <string>

namespace vireo {

// False with the reason ("The received file is not a content bundle: ...") otherwise.
bool CheckBundleFile(const std::filesystem::path& file, std::string* error);

}  // namespace vireo
