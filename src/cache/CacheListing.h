#pragma once
// The content cache's listing of every file under its root, sub-folders included, taken at
// most once per frame of the current world and reused by every look-up in that frame. With
// no world there are no frames: each Refresh lists again. Companion ("_hash") and temporary
// files are left out.
//
//   CacheListing listing;
//   listing.Refresh(root);                      // scans only when the frame has changed
//   if (listing.Find(name)) ...;                // every path of a file with that name
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace engine {
class World;
}

namespace vireo {

class CacheListing {
public:
    void Refresh(const std::string& root);
    // The paths of the files called `name`, or null when there is none.
    const std::vector<std::filesystem::path>* Find(const std::string& name) const;
    // The next Refresh lists again.
    void Invalidate() { currentFrame_ = -1; }
    std::uint64_t Scans() const { return scans_; }

private:
    bool IsCurrent(const std::string& root);
    void Scan(const std::string& root);

    std::unordered_map<std::string, std::vector<std::filesystem::path>> files_;
    std::string root_;
    std::int64_t currentFrame_ = -1;  // frame of the listing; -1 before the first
    engine::World* world_ = nullptr;  // the world whose frames are counted
    std::weak_ptr<void> worldAlive_;  // expires with that world
    std::uint64_t scans_ = 0;
};

}  // namespace vireo
