/*
 * Passes the URL field, as it stands at the moment of the call, to the system's link handler.
 */
#include "src/ui/OpenUrl.h"

#include "engine/core/Describe.h"
#include "engine/device/LinkHandler.h"

namespace vireo {

void OpenUrl::OpenLink() {
    engine::OpenURL(URL);
}

void OpenUrl::Describe(engine::TypeBuilder<OpenUrl>& t) {
    t.Field("URL", &OpenUrl::URL)
        .Method("OpenLink", &OpenUrl::OpenLink)
        .Method("Trigger", &OpenUrl::Trigger);
}

}  // namespace vireo
