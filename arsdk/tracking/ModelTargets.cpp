/*
 * Matches registered targets by name against the models a synthetic camera reports, deciding each
 * status afresh per call.
 */
#include "arsdk/tracking/ModelTargets.h"

#include "arsdk/camera/SyntheticCamera.h"

namespace arsdk {

int ModelTargets::Add(std::string name) {
    ModelTargetState t;
    // Taken before the push, so the id equals the index that Target() looks up.
    t.id = Count();
    t.name = std::move(name);
    targets_.push_back(std::move(t));
    return targets_.back().id;
}

void ModelTargets::Process(const CameraSource& camera) {
    const auto* synthetic = dynamic_cast<const SyntheticCamera*>(&camera);
    for (ModelTargetState& t : targets_) {
        const TrackingStatus was = t.status;
        // Only the status resets; rotation and translation keep their last tracked values.
        t.status = TrackingStatus::NoPose;
        if (synthetic) {
            for (const ModelTruth& m : synthetic->ModelsSeen()) {
                // Exactly 15 degrees still passes.
                if (m.name != t.name || !m.inView || m.guideAngle > kGuideDegrees) continue;
                t.status = TrackingStatus::Tracked;
                t.rotation = m.rotation;
                t.translation = m.translation;
                break;
            }
        }
        if (t.status != was) statusChanged_.Raise(t.id, t.status);
    }
}

}  // namespace arsdk
