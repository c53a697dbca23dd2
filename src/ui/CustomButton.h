#pragma once
// A two-state sprite button: each click flips its state, shows the matching sprite and
// raises onStateChanged with the new state. A new button starts in the on state (its sprite
// is left as configured until the first change).
//
//   //   "Button": {"events": {"onClick": [{"target": "fav", "method": "OnClicked"}]}}
//   //   "CustomButton": {"id": "fav", "fields": {"targetImage": {"ref": "icon"},
//   //                    "offSprite": {"asset": "star_off"}, "onSprite": {"asset": "star_on"}},
//   //                    "events": {"onStateChanged": [{"target": "list", "method": "SetFav"}]}}
//   fav->SetState(false);                       // off sprite, onStateChanged(false)
#include <memory>

#include "engine/content/Texture.h"
#include "engine/core/BoundEvent.h"
#include "engine/core/Component.h"
#include "engine/core/DescribeFwd.h"
#include "engine/core/Ref.h"
#include "engine/ui/Image.h"

namespace vireo {

class CustomButton : public engine::Component {
public:
    engine::Ref<engine::Image> targetImage;
    std::shared_ptr<engine::Texture> offSprite;
    std::shared_ptr<engine::Texture> onSprite;
    engine::BoundEvent onStateChanged;  // ToggleStateChangedEvent: Value(bool)

    bool CurrentState() const { return currentState_; }
    void SetState(bool state);
    void OnClicked() { SetState(!currentState_); }

    static void Describe(engine::TypeBuilder<CustomButton>& t);

protected:
    void Awake() override { currentState_ = true; }

private:
    bool currentState_ = true;
};

}  // namespace vireo
