// A reflected property: where its value lies in its container, and how large it is.
#pragma once

#include "Unreal/FField.hpp"

namespace RC::Unreal {

class RC_UE_API FProperty : public FField {
public:
    // Elements of a fixed-size array property; 1 for any other.
    int32& GetArrayDim();
    int32& GetElementSize();
    // Offset of the value from the start of its container (an object, or a function's parameter block).
    int32& GetOffset_Internal();
    inline auto GetSize() -> int32 { return GetArrayDim() * GetElementSize(); }
};

} // namespace RC::Unreal
