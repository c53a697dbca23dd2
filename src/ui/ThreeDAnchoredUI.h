#pragma once
// A screen label that follows a 3D point: after all updates of each frame both anchors of
// its rectangle move to the point's viewport position seen by the main camera, and its
// rotation undoes the camera's pitch and roll, so the label stays upright on the screen.
// Without a main camera it stays where it is.
//
//   //   "ThreeDAnchoredUI": {"fields": {"anchorTransform": {"ref": "dishPin"}}}
#include "engine/core/Component.h"
#include "engine/core/DescribeFwd.h"
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"
#include "engine/ui/RectTransform.h"

namespace vireo {

class ThreeDAnchoredUI : public engine::Component {
public:
    engine::Ref<engine::GameObject> anchorTransform;

    static void Describe(engine::TypeBuilder<ThreeDAnchoredUI>& t);

protected:
    void Awake() override { rectTrans_ = engine::RectOf(GetGameObject()); }
    void LateUpdate() override;

private:
    engine::Ref<engine::RectTransform> rectTrans_;
};

}  // namespace vireo
