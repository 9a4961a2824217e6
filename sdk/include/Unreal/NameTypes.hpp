// Engine names: an index into the engine's name table and an instance number.
#pragma once

#include "Unreal/Common.hpp"

namespace RC::Unreal {

enum EFindName {
    FNAME_Find, // look the text up; an unknown text gives None
    FNAME_Add,  // look it up, adding it when unknown
    FNAME_Replace_Not_Safe_For_Threading,
};

class RC_UE_API FName {
public:
    FName() = default;
    // An existing name from its two indices; no lookup.
    explicit FName(uint32_t IndexParam, uint32_t NumberParam)
        : ComparisonIndex(IndexParam), Number(NumberParam) {}
    // Looks the text up in the engine's name table.
    explicit FName(StringViewType str_name, EFindName FindType = FNAME_Add,
                   void* FunctionAddressOverride = nullptr);

    auto operator==(FName Other) const -> bool {
        return ComparisonIndex == Other.ComparisonIndex && Number == Other.Number;
    }

    auto ToString() const -> const StringType;

    [[nodiscard]] auto GetComparisonIndex() const -> uint32 { return ComparisonIndex; }
    [[nodiscard]] auto GetNumber() const -> int32 { return static_cast<int32>(Number); }
    [[nodiscard]] bool IsNone() const { return ComparisonIndex == 0 && Number == 0; }

private:
    uint32 ComparisonIndex{};
    uint32 Number{};
};
static_assert(sizeof(FName) == 8);

} // namespace RC::Unreal
