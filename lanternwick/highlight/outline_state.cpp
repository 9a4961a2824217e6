#include "highlight/outline_state.h"

namespace Lanternwick {

const OutlineRecord* OutlineState::record(const RC::Unreal::UObject* target) const {
    const OutlineRecord* found = outlined_actors.find(address_of(target));
    if (found == nullptr || !resolves_to(found->target, target)) {
        return nullptr;
    }
    // Records describe the outlines of the instance that holds them; once it is gone (replaced, before the
    // tick driver notices), they describe nothing. Asked only for a record found, the common miss costs
    // no handle lookup.
    return outline_subsystem.Get() != nullptr ? found : nullptr;
}

void OutlineState::drop_records() {
    outlined_actors.clear();
    sides.clear();
    sensor_ore_seen.clear();
    readd_requests.clear();
    work.abandon();
}

} // namespace Lanternwick
