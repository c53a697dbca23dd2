#pragma once
// Gives its object's audio source the clip of the entry whose Key equals the current text
// of LanguageKey, on first enabling and after every language reload; the clip is not
// started. With no such entry the refresh logs an error and the source keeps its clip.
//
//   auto* voice = guide->AddComponent<vireo::MultiLanguageAudio>();
//   voice->LanguageKey = "language_code";
//   voice->Audio = {{"EN", welcomeEnglish}, {"IT", welcomeItalian}};
//
// Scene files give the entries as two lists of the same length, "AudioKeys" and
// "AudioClips" (the i-th key names the i-th clip); they are added to Audio when the
// component is created.
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Ref.h"
#include "engine/media/AudioClip.h"
#include "engine/media/AudioSource.h"
#include "src/localisation/MultiLanguageComponent.h"

namespace vireo {

struct LanguageAudio {
    std::string Key;
    std::shared_ptr<engine::AudioClip> Clip;
};

class MultiLanguageAudio : public MultiLanguageComponent {
public:
    std::vector<LanguageAudio> Audio;
    std::vector<std::string> AudioKeys;
    std::vector<std::shared_ptr<engine::AudioClip>> AudioClips;

    void Refresh() override;

    static void Describe(engine::TypeBuilder<MultiLanguageAudio>& t);

protected:
    void Awake() override;

private:
    engine::Ref<engine::AudioSource> target;
};

}  // namespace vireo
