/*
 * Makes the two animation components known by their type names and supplies the functions that
 * turn a bundle's raw bytes into clips and controllers. Each decoder parses the bytes as text and
 * passes a parse error on unchanged.
 */
#include "engine/animation/Register.h"

#include <string_view>

#include "engine/animation/Animation.h"
#include "engine/animation/Animator.h"
#include "engine/content/Bundle.h"
#include "engine/core/Describe.h"

namespace engine {

void RegisterAnimationComponents() {
    RegisterComponent<Animation>("Animation");
    RegisterComponent<Animator>("Animator");
    RegisterAssetDecoder(AssetType::AnimationClip,
                         [](const std::string& name, std::vector<std::uint8_t> bytes,
                            Bundle&) -> Result<std::shared_ptr<Asset>> {
                             auto clip = ParseAnimationClip(
                                 name, {reinterpret_cast<const char*>(bytes.data()), bytes.size()});
                             if (!clip) return clip.status();
                             // The result type holds a pointer to the base Asset, so the clip's
                             // pointer is converted while being moved out.
                             return std::shared_ptr<Asset>(std::move(clip).value());
                         });
    RegisterAssetDecoder(AssetType::AnimatorController,
                         [](const std::string& name, std::vector<std::uint8_t> bytes,
                            Bundle& bundle) -> Result<std::shared_ptr<Asset>> {
                             // The text is a view of `bytes` with an explicit length, so no
                             // closing zero is needed. The bundle serves as the source in which
                             // clip names are looked up.
                             auto controller = ParseAnimatorController(
                                 name, {reinterpret_cast<const char*>(bytes.data()), bytes.size()},
                                 bundle);
                             if (!controller) return controller.status();
                             return std::shared_ptr<Asset>(std::move(controller).value());
                         });
}

}  // namespace engine
