/*
 * Pairs the settings key of each outline scalar with the engine name of its collection parameter,
 * and looks up three further names that carry no key.
 */
#include "highlight/outline_parameter_names.h"

#include "settings/settings_schema.h"

namespace Lanternwick {

namespace {

RC::Unreal::FName find_name(std::wstring_view text) {
    // Text the engine has not registered yet gives the None name, with no error, so calling too
    // early yields None.
    return RC::Unreal::FName(text, RC::Unreal::FNAME_Find);
}

} // namespace

OutlineParameterNames find_outline_parameter_names() {
    // Designators must keep the struct's field order. A seventh scalar would not compile, but a
    // dropped one would silently leave an entry with an empty key.
    return OutlineParameterNames{
        .scalars = {{
            {key_name(SettingId::OutlineClosestAlpha), find_name(L"Outline Closest Alpha")},
            {key_name(SettingId::OutlineFarthestAlpha), find_name(L"Outline Farthest Alpha")},
            {key_name(SettingId::OutlineClosestThickness), find_name(L"Outline Closest Thickness")},
            {key_name(SettingId::OutlineFarthestThickness), find_name(L"Outline Farthest Thickness")},
            {key_name(SettingId::OutlineClosestDistance), find_name(L"Outline Closest Distance")},
            {key_name(SettingId::OutlineFarthestDistance), find_name(L"Outline Farthest Distance")},
        }},
        .in_sight = find_name(L"Outline In Sight"),
        .telekinesis_out_range = find_name(L"Outline Telekinesis Out Range"),
        .action = find_name(L"Outline Action"),
    };
}

} // namespace Lanternwick
