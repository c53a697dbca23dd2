#include "src/ui/Spinner.h"

#include "engine/core/Time.h"
#include "engine/core/Transform.h"

namespace vireo {

void Spinner::Update() {
    GetTransform().Rotate(EulersPerSecond * GetTime().DeltaTime());
}

}  // namespace vireo
