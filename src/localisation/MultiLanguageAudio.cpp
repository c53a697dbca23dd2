/*
 * Chooses an audio clip by language. Awake pairs the two scene lists into Audio, finds the audio
 * source and then runs the base Awake; the base class calls Refresh at the start and on each
 * reload. Refresh looks up the text of LanguageKey and searches the entries for that text, not for
 * the key itself.
 */
#include "src/localisation/MultiLanguageAudio.h"

#include <algorithm>

#include "engine/core/Describe.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "src/localisation/LanguageManager.h"

namespace vireo {

void MultiLanguageAudio::Awake() {
    if (AudioKeys.size() != AudioClips.size()) {
        engine::Log::Warning(this, "{0} audio keys for {1} clips; the extra ones are ignored",
                             AudioKeys.size(), AudioClips.size());
    }
    // Pairs go up to the shorter list: three keys and two clips give two entries. They are placed
    // behind entries that code has already put in Audio, and the search in Refresh takes the first
    // match.
    for (std::size_t i = 0; i < std::min(AudioKeys.size(), AudioClips.size()); ++i)
        Audio.push_back({AudioKeys[i], AudioClips[i]});
    target = GetGameObject().GetComponent<engine::AudioSource>();
    // Comes last because it subscribes to reloads, and from then on Refresh may be called and
    // needs target.
    MultiLanguageComponent::Awake();
}

void MultiLanguageAudio::Refresh() {
    engine::AudioSource* source = target.Get();
    if (!source) return;
    const std::string key = LanguageManager::GetText(LanguageKey);
    auto entry = std::find_if(Audio.begin(), Audio.end(),
                              [&](const LanguageAudio& e) { return e.Key == key; });
    if (entry == Audio.end()) {
        engine::Log::Error(this, "no audio clip for '{0}' (the text of the key '{1}')", key,
                           LanguageKey);
        return;
    }
    source->clip = entry->Clip;
}

void MultiLanguageAudio::Describe(engine::TypeBuilder<MultiLanguageAudio>& t) {
    t.Base<MultiLanguageComponent>()
        .Field("AudioKeys", &MultiLanguageAudio::AudioKeys)
        .Field("AudioClips", &MultiLanguageAudio::AudioClips);
}

}  // namespace vireo
