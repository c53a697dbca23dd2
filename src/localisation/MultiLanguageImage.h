#pragma once
// Shows on its object's image the sprite of the entry whose Key equals the current text of
// LanguageKey (a table may map the key to the language's code, for instance), on first
// enabling and after every language reload. With no such entry the refresh logs an error
// and the image keeps its sprite.
//
//   auto* flag = badge->AddComponent<vireo::MultiLanguageImage>();
//   flag->LanguageKey = "language_code";
//   flag->Images = {{"EN", englishFlag}, {"IT", italianFlag}};
//
// Scene files give the entries as two lists of the same length, "ImageKeys" and
// "ImageSprites" (the i-th key names the i-th sprite); they are added to Images when the
// component is created.
#include <memory>
#include <string>
#include <vector>

#include "engine/content/Texture.h"
#include "engine/core/Ref.h"
#include "engine/ui/Image.h"
#include "src/localisation/MultiLanguageComponent.h"

namespace vireo {

struct LanguageImage {
    std::string Key;
    std::shared_ptr<engine::Texture> Image;
};

class MultiLanguageImage : public MultiLanguageComponent {
public:
    std::vector<LanguageImage> Images;
    std::vector<std::string> ImageKeys;
    std::vector<std::shared_ptr<engine::Texture>> ImageSprites;

    void Refresh() override;

    static void Describe(engine::TypeBuilder<MultiLanguageImage>& t);

protected:
    void Awake() override;

private:
    engine::Ref<engine::Image> target;
};

}  // namespace vireo
