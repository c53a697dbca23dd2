#pragma once
// A rectangular clip: what lies outside its object's rectangle is neither drawn nor touched.
// A scroll view's viewport carries one, so rows scrolled away are off screen.
//
//   viewport->AddComponent<engine::RectMask2D>();
#include "engine/core/Component.h"
#include "engine/core/DescribeFwd.h"

namespace engine {

class RectMask2D final : public Component {
public:
    static void Describe(TypeBuilder<RectMask2D>&) {}
};

}  // namespace engine
