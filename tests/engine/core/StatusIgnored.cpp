// Must compile with -Werror: every outcome is used or ignored on purpose.
#include "engine/core/Status.h"

engine::Status Save();
engine::Result<int> Count();

int UsesOrIgnoresErrors() {
    Save().IgnoreError();
    (void)Save();
    Count().IgnoreError();
    const engine::Result<int> n = Count();
    return n ? *n : 0;
}
