// The functions' parameters through the host's reflection: the property chain of the function, each
// property's class, offset and size, and an object property's class. No guard: functions and their
// properties live as long as the game, as for the property walk of host/property.cpp.
#include "game/function_check.h"

#include "DynamicOutput/Output.hpp"
#include "Unreal/FProperty.hpp"
#include "Unreal/Property/FObjectProperty.hpp"
#include "game/functions.h"

#include <fmt/format.h>
#include <fmt/xchar.h>

#include <algorithm>

namespace Lanternwick {

namespace {

using RC::Unreal::UClass;
using RC::Unreal::UFunction;

// Decides when reflected_parameters may cast a property to FObjectPropertyBase. For other kinds
// that cast would be wrong, so their object_class stays null.
bool refers_to_objects(std::wstring_view kind) {
    return kind == L"ObjectProperty" || kind == L"ClassProperty";
}

std::wstring bytes(std::int32_t size) {
    return fmt::format(L"{} byte{}", size, size == 1 ? L"" : L"s");
}

std::wstring class_name(UClass* cls) {
    return cls != nullptr ? cls->GetName() : std::wstring(L"no class");
}

std::wstring describe(const ReflectedParam& param) {
    return fmt::format(L"{} \"{}\" of {} at offset {}", param.kind, param.name, bytes(param.size),
                       param.offset);
}

// The declared parameter checked against the reflected one at its offset; empty when it fits.
std::wstring mismatch(const ParamDecl& declared, const ReflectedParam* found) {
    const std::wstring expected =
        fmt::format(L"{} of {} at offset {}", declared.kind, bytes(declared.size), declared.offset);
    if (found == nullptr) {
        return fmt::format(L"expected {}, found none there", expected);
    }
    // Kind and size are compared before the class, because object_class is filled only for object
    // and class properties.
    if (found->kind != declared.kind || found->size != declared.size) {
        return fmt::format(L"expected {}, found {}", expected, describe(*found));
    }
    // The class name must match exactly; a parent or derived class counts as a difference. A
    // declaration that names no class accepts any.
    if (declared.object_class != nullptr && class_name(found->object_class) != declared.object_class) {
        return fmt::format(L"expected an object of class {}, found {}", declared.object_class,
                           class_name(found->object_class));
    }
    return {};
}

// Both ranges exclude their end, so neighbours do not overlap. Against a declared 8 bytes at
// offset 0, a parameter at offset 8 fails the first test, while 8 bytes at offset 4 pass both (4 <
// 8 and 0 < 12).
bool overlaps(const ReflectedParam& param, const ParamDecl& declared) {
    return param.offset < declared.offset + declared.size && declared.offset < param.offset + param.size;
}

// A reflected parameter the mod does not declare: it stays zero, so it must lie inside the block and apart
// from every declared one. Empty when it does.
std::wstring stray(const FunctionInfo& declared, const ReflectedParam& param) {
    // The sign is tested first, since a negative offset cast to size_t would become huge and could
    // wrap in the sum. Ending exactly at the block's end is allowed: in a block of 24 bytes, 8
    // bytes at offset 16 fit, 16 bytes there do not.
    if (param.offset < 0 ||
        static_cast<std::size_t>(param.offset) + static_cast<std::size_t>(param.size) > declared.block_size) {
        return fmt::format(L"found {}, beyond the mod's block of {}", describe(param),
                           bytes(static_cast<std::int32_t>(declared.block_size)));
    }
    for (const ParamDecl& known : declared.params) {
        if (overlaps(param, known)) {
            return fmt::format(L"found {}, across parameter {}", describe(param), known.name);
        }
    }
    return {};
}

// Looks a parameter up by offset, as the check does. Null when nothing is reflected there or when
// the property has no class.
UClass* object_class_at(const std::vector<ReflectedParam>& params, std::uint16_t offset) {
    for (const ReflectedParam& param : params) {
        if (param.offset == offset) {
            return param.object_class;
        }
    }
    return nullptr;
}

} // namespace

std::vector<ReflectedParam> reflected_parameters(UFunction* function) {
    std::vector<ReflectedParam> params;
    function->ForEachProperty([&](RC::Unreal::FProperty* property) {
        ReflectedParam param{property->GetName(), property->GetOffset_Internal(), property->GetSize(),
                             property->GetClass().GetName(), nullptr};
        if (refers_to_objects(param.kind)) {
            param.object_class = static_cast<RC::Unreal::FObjectPropertyBase*>(property)->GetPropertyClass();
        }
        params.push_back(std::move(param));
        return RC::LoopAction::Continue;
    });
    return params;
}

// Runs in two directions, with the offset as the only key: declared parameters are looked up among
// the reflected ones, then the remaining reflected ones are tested as strays. Names are never
// compared, so a parameter the game renames still fits.
std::vector<std::wstring> differences(const FunctionInfo& declared, const std::vector<ReflectedParam>& found,
                                      std::uint16_t parms_size) {
    std::vector<std::wstring> lines;
    for (const ParamDecl& param : declared.params) {
        auto at = std::find_if(found.begin(), found.end(),
                               [&](const ReflectedParam& p) { return p.offset == param.offset; });
        const std::wstring text = mismatch(param, at != found.end() ? &*at : nullptr);
        if (!text.empty()) {
            lines.push_back(fmt::format(L"parameter {}: {}", param.name, text));
        }
    }
    for (const ReflectedParam& param : found) {
        // A parameter at a declared offset was already judged by mismatch above; skipping it keeps
        // one fault from giving two lines.
        const bool declared_here = std::any_of(declared.params.begin(), declared.params.end(),
                                               [&](const ParamDecl& d) { return d.offset == param.offset; });
        if (!declared_here) {
            if (std::wstring text = stray(declared, param); !text.empty()) {
                lines.push_back(fmt::format(L"parameter {}: {}", param.name, text));
            }
        }
    }
    // A smaller size is accepted, because the mod's struct may end in padding. A larger one would
    // let the call reach past the block.
    if (parms_size > declared.block_size) {
        lines.push_back(fmt::format(L"parameter block: expected at most {}, found {}",
                                    bytes(static_cast<std::int32_t>(declared.block_size)),
                                    bytes(parms_size)));
    }
    return lines;
}

void check_functions(Symbols& symbols) {
    struct Checked {
        const FunctionInfo* declared;
        std::vector<ReflectedParam> params;
    };
    // All parameters are collected before any function is judged, because only the whole set shows
    // whether the reflection can be read at all.
    std::vector<Checked> checked;
    bool any_reflected = false;
    for (const FunctionInfo* declared : GameFunctions::kAll) {
        UFunction* function = symbols.functions[static_cast<std::size_t>(declared->id)];
        if (function != nullptr) {
            checked.push_back({declared, reflected_parameters(function)});
            any_reflected = any_reflected || !checked.back().params.empty();
        }
    }
    // Every declaration in kAll expects at least one parameter, so resolved functions that all
    // show none point to unreadable reflection. Judging them would drop every one. With nothing
    // resolved, the code goes on to a summary of zeros.
    if (!checked.empty() && !any_reflected) {
        RC::Output::send(
            L"[LWK] Symbols checked: the game's function parameters cannot be read; functions are "
            L"called unchecked\n");
        return;
    }

    std::size_t left_out = 0;
    for (const Checked& entry : checked) {
        // A reference into the symbol table, so that setting it to null below removes the function
        // for every caller. It is not null here, since only resolved functions were collected.
        UFunction*& function = symbols.functions[static_cast<std::size_t>(entry.declared->id)];
        const std::vector<std::wstring> lines =
            differences(*entry.declared, entry.params, function->GetParmsSize());
        for (const std::wstring& line : lines) {
            RC::Output::send(fmt::format(L"[LWK] Symbols checked: {} ({}) does not fit: {}\n",
                                         entry.declared->name, entry.declared->path, line));
        }
        if (!lines.empty()) {
            function = nullptr;
            ++left_out;
        }
    }
    RC::Output::send(
        fmt::format(L"[LWK] Symbols checked: {} game functions against the game's reflection, {} left out\n",
                    checked.size(), left_out));

    // Runs after the removals, so that a class is taken only from a function that fits. Its
    // declaration names the class, so the one stored is not null and has that name.
    for (const Checked& entry : checked) {
        if (symbols.functions[static_cast<std::size_t>(entry.declared->id)] == nullptr) {
            continue;
        }
        if (entry.declared->id == FunctionId::AddOutline) {
            symbols.outline_target_class = object_class_at(entry.params, offsetof(AddOutlineBlock, target));
        } else if (entry.declared->id == FunctionId::OwnItem || entry.declared->id == FunctionId::OwnObject) {
            // Either ownership function is enough. When both fit, the later one in kAll overwrites
            // the earlier, which is harmless as both declare the same class name for the identity.
            symbols.identity_class = object_class_at(entry.params, offsetof(OwnershipBlock, identity));
        }
    }
}

} // namespace Lanternwick
