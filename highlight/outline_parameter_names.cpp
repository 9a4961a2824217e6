#include "highlight/outline_parameter_names.h"

namespace Lanternwick {

namespace {

RC::Unreal::FName find_name(std::wstring_view text) {
    return RC::Unreal::FName(text, RC::Unreal::FNAME_Find);
}

} // namespace

const OutlineParameterNames& outline_parameter_names() {
    static const OutlineParameterNames names{
        .scalars = {{
            {"OutlineClosestAlpha", find_name(L"Outline Closest Alpha")},
            {"OutlineFarthestAlpha", find_name(L"Outline Farthest Alpha")},
            {"OutlineClosestThickness", find_name(L"Outline Closest Thickness")},
            {"OutlineFarthestThickness", find_name(L"Outline Farthest Thickness")},
            {"OutlineClosestDistance", find_name(L"Outline Closest Distance")},
            {"OutlineFarthestDistance", find_name(L"Outline Farthest Distance")},
        }},
        .in_sight = find_name(L"Outline In Sight"),
        .telekinesis_out_range = find_name(L"Outline Telekinesis Out Range"),
        .action = find_name(L"Outline Action"),
    };
    return names;
}

} // namespace Lanternwick
