#pragma once
// Clips of the user interface. A RectMask2D is a rectangular clip: what lies outside its
// object's rectangle is neither drawn nor touched. A scroll view's viewport carries one, so
// rows scrolled away are off screen. A Mask clips to the shape of its object's graphic (an
// image's opaque pixels, drawn into the stencil buffer), shown or not (showMaskGraphic);
// touches are clipped to its rectangle.
//
//   viewport->AddComponent<engine::RectMask2D>();
//   avatar->AddComponent<engine::Image>()->sprite = circle;
//   avatar->AddComponent<engine::Mask>()->showMaskGraphic = false;   // a round picture
#include "engine/core/Component.h"
#include "engine/core/DescribeFwd.h"

namespace engine {

class RectMask2D final : public Component {
public:
    static void Describe(TypeBuilder<RectMask2D>&) {}
};

class Mask final : public Component {
public:
    bool showMaskGraphic = true;
    static void Describe(TypeBuilder<Mask>& t);
};

}  // namespace engine
