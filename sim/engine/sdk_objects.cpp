// The host's object views: every member reads the engine memory of the object it is called on.
#include "sim/engine/world.h"

#include "Unreal/FFrame.hpp"
#include "Unreal/FProperty.hpp"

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

// A member of engine memory, to hand out by reference as the host does.
template <typename T, typename Object>
T& member(Object* object, std::size_t offset) {
    return *reinterpret_cast<T*>(reinterpret_cast<std::uintptr_t>(object) + offset);
}

bool is_property_class(const void* cls) {
    return cls != nullptr && (field<uint64>(cls, Layout::kClassCastFlags) & Layout::kPropertyCastFlag) != 0;
}

bool is_property_field_class(const void* field_class) {
    return field_class != nullptr &&
           (field<uint64>(field_class, Layout::kFieldClassCastFlags) & Layout::kPropertyCastFlag) != 0;
}

// Before engine 4.25 a property is an object among the object-chain children.
bool object_properties() {
    const World* world = World::current();
    return world != nullptr && !world->uses_field_properties();
}
} // namespace

UClass*& UObjectBase::GetClassPrivate() {
    return member<UClass*>(this, Layout::kClass);
}
const UClass*& UObjectBase::GetClassPrivate() const {
    return member<const UClass*>(this, Layout::kClass);
}
FName& UObjectBase::GetNamePrivate() {
    return member<FName>(this, Layout::kName);
}
const FName& UObjectBase::GetNamePrivate() const {
    return member<const FName>(this, Layout::kName);
}
UObject*& UObjectBase::GetOuterPrivate() {
    return member<UObject*>(this, Layout::kOuter);
}
const UObject*& UObjectBase::GetOuterPrivate() const {
    return member<const UObject*>(this, Layout::kOuter);
}
int32 UObjectBase::GetInternalIndex() {
    return field<int32>(this, Layout::kInternalIndex);
}
int32 UObjectBase::GetInternalIndex() const {
    return field<int32>(this, Layout::kInternalIndex);
}

auto UObjectBase::IsA(UClass* Class) const -> bool {
    for (const void* current = field<const void*>(this, Layout::kClass); current != nullptr;
         current = field<const void*>(current, Layout::kSuperStruct)) {
        if (current == Class) {
            return true;
        }
    }
    return false;
}

void UObject::ProcessEvent(UFunction* Function, void* Parms) {
    if (World* world = World::current()) {
        world->process_event(this, Function, Parms);
    }
}

auto UStruct::GetSuperStruct() -> UStruct* {
    return field<UStruct*>(this, Layout::kSuperStruct);
}
auto UStruct::GetSuperStruct() const -> const UStruct* {
    return field<const UStruct*>(this, Layout::kSuperStruct);
}

auto UStruct::ForEachProperty(const std::function<LoopAction(FProperty*)>& Callable) -> void {
    if (object_properties()) {
        for (void* child = field<void*>(this, Layout::kChildren); child != nullptr;
             child = field<void*>(child, Layout::kNext)) {
            if (is_property_class(field<const void*>(child, Layout::kClass)) &&
                Callable(static_cast<FProperty*>(child)) == LoopAction::Break) {
                return;
            }
        }
        return;
    }
    for (void* child = field<void*>(this, Layout::kChildProperties); child != nullptr;
         child = field<void*>(child, Layout::kFieldNext)) {
        if (is_property_field_class(field<const void*>(child, Layout::kFieldClass)) &&
            Callable(static_cast<FProperty*>(child)) == LoopAction::Break) {
            return;
        }
    }
}

uint16& UFunction::GetParmsSize() {
    return member<uint16>(this, Layout::kParmsSize);
}
const uint16& UFunction::GetParmsSize() const {
    return member<const uint16>(this, Layout::kParmsSize);
}

auto UFunction::RegisterPostHook(const UnrealScriptFunctionCallable& PostCallback, void* CustomData)
    -> CallbackId {
    World* world = World::current();
    return world != nullptr ? world->add_post_hook(this, PostCallback, CustomData) : 0;
}

auto FField::GetFName() -> FName {
    return field<FName>(this, object_properties() ? Layout::kName : Layout::kFieldName);
}

bool FUObjectItem::IsUnreachable() const {
    return (reinterpret_cast<const Lanternwick::Sim::ObjectItem*>(this)->flags & Layout::kUnreachableFlag) !=
           0;
}
UObject* FUObjectItem::GetUObject() const {
    return reinterpret_cast<const Lanternwick::Sim::ObjectItem*>(this)->object;
}

auto FFrame::Locals() -> uint8*& {
    return reinterpret_cast<Lanternwick::Sim::ScriptFrame*>(this)->locals;
}
auto FFrame::Node() -> UFunction*& {
    return reinterpret_cast<Lanternwick::Sim::ScriptFrame*>(this)->node;
}
auto FFrame::Object() -> UObject*& {
    return reinterpret_cast<Lanternwick::Sim::ScriptFrame*>(this)->object;
}

} // namespace RC::Unreal
