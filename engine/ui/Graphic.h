#pragma once
// Graphics: what a canvas draws. Images, raw images and texts derive from Graphic, which
// holds the colour and whether the graphic catches touches (raycastTarget). An enabled
// graphic on an active object under enabled canvases is drawn, with its material's shader
// when it has one (else "UI/Default": the vertex colour times the texture).
//
//   auto* image = icon->AddComponent<engine::Image>();
//   image->color = {1, 0, 0, 1};
//   image->raycastTarget = false;        // touches pass through to what lies below
#include <glm/vec2.hpp>
#include <memory>
#include <string>

#include "engine/core/Color.h"
#include "engine/core/Component.h"
#include "engine/core/DescribeFwd.h"

namespace engine {

class Material;

class Graphic : public Component {
public:
    Color color;
    bool raycastTarget = true;
    std::shared_ptr<Material> material;  // null: the default user-interface material

    // Has something to show: a visible colour and, for texts, some text.
    virtual bool HasContent() const = 0;
    // The size a layout gives it when nothing else says (0 when it has no own size).
    virtual glm::vec2 PreferredSize() const { return {0.f, 0.f}; }
    // Its state for the screen dump ("image 'cover' #FFFFFFFF", "text \"Hello\"").
    virtual void AppendDumpState(std::string& out) const = 0;

    static void Describe(TypeBuilder<Graphic>& t);
};

// "#RRGGBBAA", each channel clamped to 0..1.
std::string FormatColor(const Color& c);
// A string in double quotes with quotes, backslashes and control characters escaped.
std::string QuoteForDump(const std::string& text);

}  // namespace engine
