#pragma once
// The folder where transfers stream while they run, "<cache root>/.incoming": one file per
// transfer, named after the process that runs it ("transfer-<pid>-<n>", and while it is
// written "transfer-<pid>-<n>.part-<pid>-<seq>"). A finished transfer is moved into the
// cache at once, so anything that stays there belongs to a run that was killed.
//
//   auto path = vireo::CacheIncoming::NewTransferPath();   // stream a body there
//   vireo::CacheIncoming::SweepAbandoned();                 // when a download manager starts
//
// The sweep removes every file whose owning process is gone (kill(pid, 0) answers "no such
// process"). Files of live processes, this one and other instances on the same data folder,
// stay. A file whose name carries no owner is removed once it has not been written for an
// hour, longer than any transfer may stall.
#include <cstddef>
#include <filesystem>
#include <optional>
#include <string_view>

namespace vireo {

class CacheIncoming {
public:
    static constexpr const char* kFolderName = ".incoming";

    // "<cache root>/.incoming".
    static std::filesystem::path Folder();
    // A path in the folder that no other transfer of any process uses.
    static std::filesystem::path NewTransferPath();
    // Removes the files no live process owns; returns how many were removed.
    static std::size_t SweepAbandoned();
    // The process that owns an incoming file, read from its name; nothing when the name
    // does not tell.
    static std::optional<long> OwnerOf(std::string_view fileName);
};

}  // namespace vireo
