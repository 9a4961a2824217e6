// Engine names: two indices into the engine's name table.
#pragma once

#include "rc/api.hpp"

namespace RC::Unreal {

enum EFindName : int32 {
    FNAME_Find = 0, // look the text up; never add it
    FNAME_Add = 1,
};

class RC_API FName {
public:
    FName() = default;
    FName(uint32 comparison_index, uint32 number) : comparison_index_(comparison_index), number_(number) {}
    // Looks the text up in the name table (and adds it with FNAME_Add); an unknown text gives None.
    FName(StringViewType text, EFindName find_type);

    StringType ToString() const;
    uint32 GetComparisonIndex() const { return comparison_index_; }
    uint32 GetNumber() const { return number_; }
    bool IsNone() const { return comparison_index_ == 0 && number_ == 0; }
    bool operator==(const FName&) const = default;

private:
    uint32 comparison_index_ = 0;
    uint32 number_ = 0;
};
static_assert(sizeof(FName) == 8);

} // namespace RC::Unreal
