/*
 * Looks a key name up in the settings' own table first, then in a short list of extra keys, and
 * joins the names of both for the help.
 */
#include "sim/scenario/format/key_names.h"

#include "settings/ascii.h"
#include "settings/key_name.h"

namespace Lanternwick::Sim {

namespace {

struct NamedKey {
    std::string_view name;
    std::uint32_t code;
};

// Names must be in capitals, because key_code() capitalises only the name it is given before
// comparing.
constexpr NamedKey kOtherKeys[] = {
    {"ESCAPE", 0x1B}, {"ENTER", 0x0D}, {"SHIFT", 0x10}, {"CONTROL", 0x11}, {"ALT", 0x12},
};

} // namespace

std::optional<std::uint32_t> key_code(std::string_view name) {
    if (const auto code = key_code_of_name(name)) {
        return code;
    }
    const std::string upper = ascii_uppered(name);
    for (const NamedKey& key : kOtherKeys) {
        if (key.name == upper) {
            return key.code;
        }
    }
    return std::nullopt;
}

std::string scenario_key_names() {
    std::string names = accepted_key_names();
    for (const NamedKey& key : kOtherKeys) {
        names.append(", ").append(key.name);
    }
    return names;
}

} // namespace Lanternwick::Sim
