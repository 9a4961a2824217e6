// The host's object views: every member reads the engine memory of the object it is called on.
#include "sim/engine/world.h"

namespace RC::Unreal {

namespace {
namespace Layout = Lanternwick::Sim::Layout;
using Lanternwick::Sim::World;

template <typename T>
T field(const void* object, std::size_t offset) {
    T value;
    std::memcpy(&value, static_cast<const std::byte*>(object) + offset, sizeof(T));
    return value;
}
} // namespace

UClass* UObjectBase::GetClassPrivate() const {
    return field<UClass*>(this, Layout::kClass);
}
UObject* UObjectBase::GetOuterPrivate() const {
    return field<UObject*>(this, Layout::kOuter);
}
FName UObjectBase::GetNamePrivate() const {
    return field<FName>(this, Layout::kName);
}
int32 UObjectBase::GetInternalIndex() const {
    return field<int32>(this, Layout::kInternalIndex);
}

StringType UObject::GetName() const {
    return GetNamePrivate().ToString();
}

bool UObject::IsA(const UClass* cls) const {
    for (const UStruct* current = GetClassPrivate(); current != nullptr;
         current = current->GetSuperStruct()) {
        if (current == cls) {
            return true;
        }
    }
    return false;
}

void UObject::ProcessEvent(UFunction* function, void* params) {
    if (World* world = World::current()) {
        world->process_event(this, function, params);
    }
}

UField* UField::GetNext() const {
    return field<UField*>(this, Layout::kNext);
}

UStruct* UStruct::GetSuperStruct() const {
    return field<UStruct*>(this, Layout::kSuperStruct);
}
UField* UStruct::GetChildren() const {
    return field<UField*>(this, Layout::kChildren);
}
FField* UStruct::GetChildProperties() const {
    return field<FField*>(this, Layout::kChildProperties);
}

bool UClass::HasAllCastFlags(uint64 flags) const {
    return (field<uint64>(this, Layout::kClassCastFlags) & flags) == flags;
}

uint16 UFunction::GetParmsSize() const {
    return field<uint16>(this, Layout::kParmsSize);
}

int32 UFunction::RegisterPostHook(const UnrealScriptFunctionCallable& callable, void* custom_data) {
    World* world = World::current();
    return world != nullptr ? world->add_post_hook(this, callable, custom_data) : 0;
}

uint64 FFieldClassVariant::GetClassCastFlags() const {
    return field<uint64>(field_class_, Layout::kFieldClassCastFlags);
}

FFieldClassVariant FField::GetClass() const {
    return FFieldClassVariant(field<const void*>(this, Layout::kFieldClass));
}
FField* FField::GetNextFFieldUnsafe() const {
    return field<FField*>(this, Layout::kFieldNext);
}
FName FField::GetName() const {
    return field<FName>(this, Layout::kFieldName);
}

// Before engine 4.25 a property is an object, with its flags further in.
bool FProperty::HasAllPropertyFlags(uint64 flags) const {
    const World* world = World::current();
    const bool object_property = world != nullptr && !world->uses_field_properties();
    const uint64 own =
        field<uint64>(this, object_property ? Layout::kObjectPropertyFlags : Layout::kPropertyFlags);
    return (own & flags) == flags;
}

bool FUObjectItem::IsUnreachable() const {
    return (Flags & Layout::kUnreachableFlag) != 0;
}

} // namespace RC::Unreal
