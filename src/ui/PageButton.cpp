/*
 * Forwards a tap to the navigator together with the button's page, and swaps the button's look on
 * request. A tap changes no visuals here: PageHandler calls Select and Deselect itself once it
 * accepts an open, so a dropped request leaves the highlight alone. Both go through Show.
 */
#include "src/ui/PageButton.h"

#include "engine/core/Describe.h"
#include "src/ui/Page.h"
#include "src/ui/PageHandler.h"

namespace vireo {

void PageButton::ButtonClicked() {
    if (auto* handler = pageHandler.Get()) handler->PageButtonClicked(page.Get());
}

void PageButton::Select() {
    Show(buttonSpriteSelected, backgroundColorSelected);
}

void PageButton::Deselect() {
    Show(buttonSpriteNotSelected, backgroundColorNotSelected);
}

void PageButton::Show(const std::shared_ptr<engine::Texture>& sprite,
                      const engine::Color& background) {
    // The two images are checked separately, so a button wired with just one of them still shows
    // its state through that one.
    if (auto* image = buttonImage.Get()) image->sprite = sprite;
    if (auto* image = buttonBackgroundImage.Get()) image->color = background;
}

void PageButton::Describe(engine::TypeBuilder<PageButton>& t) {
    t.Field("buttonImage", &PageButton::buttonImage)
        .Field("buttonBackgroundImage", &PageButton::buttonBackgroundImage)
        .Field("backgroundColorSelected", &PageButton::backgroundColorSelected)
        .Field("backgroundColorNotSelected", &PageButton::backgroundColorNotSelected)
        .Field("buttonSpriteSelected", &PageButton::buttonSpriteSelected)
        .Field("buttonSpriteNotSelected", &PageButton::buttonSpriteNotSelected)
        .Field("pageHandler", &PageButton::pageHandler)
        .Field("page", &PageButton::page)
        .Method("ButtonClicked", &PageButton::ButtonClicked);
}

}  // namespace vireo
