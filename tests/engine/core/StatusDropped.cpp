// Must not compile with -Werror: the outcome of each call below is dropped.
#include "engine/core/Status.h"

engine::Status Save();
engine::Result<int> Count();

void DropsErrors() {
    Save();
    Count();
}
