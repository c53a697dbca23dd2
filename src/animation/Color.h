#pragma once
// The colour the colour easer animates: the engine's RGBA colour.
#include "engine/core/Color.h"

namespace vireo {

using Color = engine::Color;

}  // namespace vireo
