/*
 * Chooses a sprite by language in two steps: LanguageKey gives a text in the current language, and
 * that text selects the entry. Awake builds the entries from the scene lists and finds the image
 * before the base class subscribes to reloads. If the object has no image, Refresh does nothing.
 */
#include "src/localisation/MultiLanguageImage.h"

#include <algorithm>

#include "engine/core/Describe.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "src/localisation/LanguageManager.h"

namespace vireo {

void MultiLanguageImage::Awake() {
    if (ImageKeys.size() != ImageSprites.size()) {
        engine::Log::Warning(this, "{0} image keys for {1} sprites; the extra ones are ignored",
                             ImageKeys.size(), ImageSprites.size());
    }
    // The loop ends with the shorter list, so two keys and three sprites give two entries, added
    // behind those already in Images.
    for (std::size_t i = 0; i < std::min(ImageKeys.size(), ImageSprites.size()); ++i)
        Images.push_back({ImageKeys[i], ImageSprites[i]});
    target = GetGameObject().GetComponent<engine::Image>();
    // Subscribing is left to the end, so that a reload finds target and Images ready.
    MultiLanguageComponent::Awake();
}

void MultiLanguageImage::Refresh() {
    engine::Image* image = target.Get();
    if (!image) return;
    const std::string key = LanguageManager::GetText(LanguageKey);
    // The comparison is exact and the first match wins, so a second entry with the same Key has no
    // effect.
    auto entry = std::find_if(Images.begin(), Images.end(),
                              [&](const LanguageImage& e) { return e.Key == key; });
    if (entry == Images.end()) {
        engine::Log::Error(this, "no image for '{0}' (the text of the key '{1}')", key,
                           LanguageKey);
        return;
    }
    image->sprite = entry->Image;
}

void MultiLanguageImage::Describe(engine::TypeBuilder<MultiLanguageImage>& t) {
    t.Base<MultiLanguageComponent>()
        .Field("ImageKeys", &MultiLanguageImage::ImageKeys)
        .Field("ImageSprites", &MultiLanguageImage::ImageSprites);
}

}  // namespace vireo
