#include "src/cache/CacheListing.h"

#include <system_error>

#include "engine/core/World.h"
#include "src/cache/CacheFiles.h"

namespace vireo {
namespace {

bool EndsWith(const std::string& text, std::string_view suffix) {
    return text.size() >= suffix.size() &&
           std::string_view(text).substr(text.size() - suffix.size()) == suffix;
}

}  // namespace

bool CacheListing::IsCurrent(const std::string& root) {
    engine::World* world = engine::World::Current();
    if (!world) return false;
    if (world != world_ || worldAlive_.expired()) {
        // A frame count belongs to its world: note which world counts, and learn when it
        // goes away (its hooks die with it), so a later world at the same address is not
        // taken for it.
        auto alive = std::make_shared<int>(0);
        world->AddFrameHook(engine::FrameStep::AdvanceClocks, [alive] {});
        world_ = world;
        worldAlive_ = alive;
        currentFrame_ = -1;
    }
    return currentFrame_ == world->GetTime().FrameCount() && root == root_;
}

void CacheListing::Refresh(const std::string& root) {
    if (IsCurrent(root)) return;
    Scan(root);
    engine::World* world = engine::World::Current();
    currentFrame_ = world ? world->GetTime().FrameCount() : -1;
}

void CacheListing::Scan(const std::string& root) {
    ++scans_;
    root_ = root;
    files_.clear();
    namespace fs = std::filesystem;
    std::error_code ec;
    fs::recursive_directory_iterator it(root, fs::directory_options::skip_permission_denied, ec);
    for (; !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
        std::error_code typeError;
        if (!it->is_regular_file(typeError)) continue;
        std::string name = it->path().filename().string();
        if (EndsWith(name, CacheFiles::kHashSuffix) || EndsWith(name, CacheFiles::kTempSuffix))
            continue;
        files_[std::move(name)].push_back(it->path());
    }
}

const std::vector<std::filesystem::path>* CacheListing::Find(const std::string& name) const {
    auto it = files_.find(name);
    return it == files_.end() ? nullptr : &it->second;
}

}  // namespace vireo
