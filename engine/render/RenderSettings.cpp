/*
 * Keeps one settings value for the whole process, replaced whole by Set and Reset.
 */
#include "engine/render/RenderSettings.h"

namespace engine {
namespace {
RenderSettingsValue& Current() {
    // Built on first use, so callers need no setup.
    static RenderSettingsValue value;
    return value;
}
}  // namespace

const RenderSettingsValue& RenderSettings::Get() {
    return Current();
}
void RenderSettings::Set(const RenderSettingsValue& value) {
    Current() = value;
}
void RenderSettings::Reset() {
    Current() = RenderSettingsValue{};
}

}  // namespace engine
