#pragma once
// Builds a world's user-interface draw list (UiDrawList.h) for the frame: the active root
// canvases in sortingOrder (ties: hierarchy order); inside each, graphics in hierarchy order
// (children over their parent, later siblings over earlier ones). Left out: inactive objects,
// disabled canvases and graphics, graphics without content (an invisible colour, an empty
// text), everything under a fade group of alpha 0, and graphics whose rectangle lies wholly
// outside their clips or (screen-space canvases) the screen. A RectMask2D clips what lies
// under it to its rectangle (the batches' clip); a Mask draws its graphic into the stencil
// and what lies under it only where that graphic covers. Consecutive quads with the same
// texture, material and clip state are one batch.
//
// The builder keeps the texts' layouts between frames (laid out again when a text, its
// size, box or style changes), and the list keeps its storage, so a steady frame allocates
// nothing.
//
//   engine::UiDrawBuilder builder;
//   engine::UiDrawList list;
//   builder.Build(world, list);
#include <cstdint>
#include <memory>

#include "engine/uidraw/UiDrawList.h"

namespace engine {

class World;

class UiDrawBuilder {
public:
    UiDrawBuilder();
    ~UiDrawBuilder();
    UiDrawBuilder(const UiDrawBuilder&) = delete;
    UiDrawBuilder& operator=(const UiDrawBuilder&) = delete;

    void Build(World& world, UiDrawList& out);

    struct TextCache;

private:
    void BuildOnce(World& world, UiDrawList& out);

    std::unique_ptr<TextCache> texts_;
    std::uint64_t builds_ = 0;
};

}  // namespace engine
