// Any bytes as a hotkey name: nothing may crash, the code is 0 or one of the key codes the names cover, and
// spaces and tabs around the name change nothing.
#include "settings/key_name.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    const std::uint32_t code = Lanternwick::parse_key_name(text);
    if (code != 0 && (code < 0x08 || code > 0x91)) {
        std::abort();
    }
    if (Lanternwick::parse_key_name(" \t" + text + "\t ") != code) {
        std::abort();
    }
    return 0;
}
