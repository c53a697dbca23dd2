// Scripts of user actions from arbitrary text: parsed or refused with a line number, never a
// crash.
#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/script/Script.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    const auto script = engine::ParseScript(text, "fuzz.script");
    if (!script && script.error().find("fuzz.script:") != 0) {
        __builtin_trap();  // every refusal names the file and the line
    }
    return 0;
}
