/*
 * Decides per class whether the object read at a fixed offset is of the expected class, and logs a
 * class that fails or holds nothing there. Both functions work on the caller's OffsetVerdicts:
 * offset_holds stores a lasting verdict, while note_empty_place stores only the mark that its line
 * was sent. Once a class has a verdict, good or bad, it is no longer reported as empty.
 */
#include "game/offset_checks.h"

#include "DynamicOutput/Output.hpp"
#include "host/object_handles.h"

#include <fmt/format.h>
#include <fmt/xchar.h>

namespace Lanternwick {

bool offset_holds(OffsetVerdicts& verdicts, RC::Unreal::UClass* owner_class, std::size_t offset,
                  RC::Unreal::UObject* found, RC::Unreal::UClass* expected_class, const wchar_t* what) {
    // Returns before the table is touched, so a later call that does have an expected class still
    // makes the real check.
    if (expected_class == nullptr || owner_class == nullptr) {
        return true;
    }
    // The key is the owner class alone, without the offset, so one OffsetVerdicts must serve a
    // single field per class.
    if (const bool* verdict = verdicts.holds.find(address_of(owner_class))) {
        return *verdict;
    }
    // IsA follows the inheritance chain, so an object of a subclass holds too.
    const bool holds = found->IsA(expected_class);
    verdicts.holds.insert_or_assign(address_of(owner_class), holds);
    if (!holds) {
        const RC::Unreal::UClass* found_class = found->GetClassPrivate();
        RC::Output::send(fmt::format(L"[LWK] Offset check: {} at offset {} of {} is a {} (\"{}\"), not a {}; "
                                     L"{} is left out of what needs it\n",
                                     what, offset, owner_class->GetName(),
                                     found_class != nullptr ? found_class->GetName() : std::wstring(L"?"),
                                     found->GetName(), expected_class->GetName(), owner_class->GetName()));
    }
    return holds;
}

void note_empty_place(OffsetVerdicts& verdicts, RC::Unreal::UClass* owner_class, std::size_t offset,
                      RC::Unreal::UClass* expected_class, const wchar_t* what) {
    if (expected_class == nullptr || owner_class == nullptr ||
        verdicts.holds.find(address_of(owner_class)) != nullptr ||
        verdicts.told_empty.find(address_of(owner_class)) != nullptr) {
        return;
    }
    // Kept apart from holds, because a verdict stored here would be returned for later objects of
    // the class that do hold something.
    verdicts.told_empty.insert_or_assign(address_of(owner_class), true);
    RC::Output::send(
        fmt::format(L"[LWK] Offset check: {} at offset {} of {} holds no object, where a {} must be; "
                    L"its objects without one are left out\n",
                    what, offset, owner_class->GetName(), expected_class->GetName()));
}

} // namespace Lanternwick
