#pragma once
// A button of the page bar: opens its page through the navigator and shows whether its page
// is the current one (sprite and background colour).
//
//   // bound in the scene: "events": {"onClick": [{"target": "homeButton", "method":
//   "ButtonClicked"}]} homeButton->Select();     // selected sprite, selected background colour
//   homeButton->Deselect();
#include <memory>

#include "engine/content/Texture.h"
#include "engine/core/Color.h"
#include "engine/core/Component.h"
#include "engine/core/DescribeFwd.h"
#include "engine/core/Ref.h"
#include "engine/ui/Image.h"

namespace vireo {

class Page;
class PageHandler;

class PageButton : public engine::Component {
public:
    engine::Ref<engine::Image> buttonImage;
    engine::Ref<engine::Image> buttonBackgroundImage;
    engine::Color backgroundColorSelected;
    engine::Color backgroundColorNotSelected;
    std::shared_ptr<engine::Texture> buttonSpriteSelected;
    std::shared_ptr<engine::Texture> buttonSpriteNotSelected;
    engine::Ref<PageHandler> pageHandler;
    engine::Ref<Page> page;

    // Asks the navigator to open this button's page.
    void ButtonClicked();
    void Select();
    void Deselect();

    static void Describe(engine::TypeBuilder<PageButton>& t);

private:
    void Show(const std::shared_ptr<engine::Texture>& sprite, const engine::Color& background);
};

}  // namespace vireo
