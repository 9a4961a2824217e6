// The host's object views: every member reads the engine memory of the object it is called on.
#include "sim/engine/world_impl.h"

#include "Unreal/FFrame.hpp"
#include "Unreal/FProperty.hpp"
#include "Unreal/Property/FObjectProperty.hpp"

#include <fmt/format.h>

#include <string>

namespace RC::Unreal {

namespace {
namespace Layout = Lanternwick::Sim::Layout;
using Lanternwick::Sim::World;

// Copies the value out, so it needs neither an aligned address nor a real T object there. T must
// be trivially copyable. The address is not checked: unreadable memory faults here.
template <typename T>
T field(const void* object, std::size_t offset) {
    T value;
    std::memcpy(&value, static_cast<const std::byte*>(object) + offset, sizeof(T));
    return value;
}

// A member of engine memory, to hand out by reference as the host does.
template <typename T, typename Object>
T& member(Object* object, std::size_t offset) {
    // Going through an integer drops the object's const, which lets a const accessor return a
    // reference to a pointer that can be changed. Writes through the result go straight into
    // engine memory, and it is valid only as long as that memory.
    return *reinterpret_cast<T*>(reinterpret_cast<std::uintptr_t>(object) + offset);
}

// One read is enough for derived property classes too, since define_class merges the super's flags
// into each class.
bool is_property_class(const void* cls) {
    return cls != nullptr && (field<uint64>(cls, Layout::kClassCastFlags) & Layout::kPropertyCastFlag) != 0;
}

bool is_property_field_class(const void* field_class) {
    return field_class != nullptr &&
           (field<uint64>(field_class, Layout::kFieldClassCastFlags) & Layout::kPropertyCastFlag) != 0;
}

// Before engine 4.25 a property is an object among the object-chain children.
bool object_properties() {
    // With no world bound this is false, so the accessors fall back to the field-record layout.
    const World* world = World::current();
    return world != nullptr && !world->uses_field_properties();
}

// The world to tell of a host call, when its call trace is on.
World* traced() {
    World* world = World::current();
    return world != nullptr && world->tracing_calls() ? world : nullptr;
}

// The name comes from the world's bookkeeping and not from the object's memory, so a destroyed
// object can be named too.
std::string name_of(const World& world, const void* object) {
    return object == nullptr
               ? "null"
               : Lanternwick::Sim::narrow(world.object_name(static_cast<const UObject*>(object)));
}

// Tells the call trace of a read of an object's field, or that the read faults.
template <typename Describe>
void trace_read(const void* object, const char* what, Describe describe) {
    // The value is described through a callable, so no text is built while the trace is off, and
    // the callable does not run on unreadable memory. Callers trace before they read, which gets
    // the fault line out before the fault itself.
    if (World* world = traced()) {
        world->trace_call(fmt::format("reads {} of {} -> {}", what, world->describe_object(object),
                                      world->unreadable(object) ? "fault: the object's memory is unreadable"
                                                                : describe(*world)));
    }
}

void trace_class_read(const void* object) {
    trace_read(object, "Class",
               [&](const World& w) { return name_of(w, field<const void*>(object, Layout::kClass)); });
}
void trace_name_read(const void* object) {
    trace_read(object, "Name", [&](const World&) {
        return "\"" + Lanternwick::Sim::narrow(World::name_text(field<FName>(object, Layout::kName))) + "\"";
    });
}
void trace_outer_read(const void* object) {
    trace_read(object, "Outer",
               [&](const World& w) { return w.describe_object(field<const void*>(object, Layout::kOuter)); });
}
} // namespace

UClass*& UObjectBase::GetClassPrivate() {
    // The trace shows the value at the moment of the call. What the caller later reads or writes
    // through the returned reference is not traced; the same holds for the name and outer
    // accessors.
    trace_class_read(this);
    return member<UClass*>(this, Layout::kClass);
}
const UClass*& UObjectBase::GetClassPrivate() const {
    trace_class_read(this);
    return member<const UClass*>(this, Layout::kClass);
}
FName& UObjectBase::GetNamePrivate() {
    trace_name_read(this);
    return member<FName>(this, Layout::kName);
}
const FName& UObjectBase::GetNamePrivate() const {
    trace_name_read(this);
    return member<const FName>(this, Layout::kName);
}
UObject*& UObjectBase::GetOuterPrivate() {
    trace_outer_read(this);
    return member<UObject*>(this, Layout::kOuter);
}
const UObject*& UObjectBase::GetOuterPrivate() const {
    trace_outer_read(this);
    return member<const UObject*>(this, Layout::kOuter);
}
int32 UObjectBase::GetInternalIndex() {
    // The cast to const selects the other overload. Without it this function would call itself
    // without end.
    return static_cast<const UObjectBase*>(this)->GetInternalIndex();
}
int32 UObjectBase::GetInternalIndex() const {
    if (World* world = traced()) {
        if (world->unreadable(this)) {
            world->trace_call("liveness of " + world->describe_object(this) +
                              ": reads InternalIndex -> fault: the object's memory is unreadable");
        } else {
            // The read gets no full line here. The world notes which object it was, so that the
            // slot lookup that follows through IndexToObject can name it.
            world->note_index_read(this);
        }
    }
    return field<int32>(this, Layout::kInternalIndex);
}

// True for the object's own class and for each of its supers. A null Class gives false, since the
// walk stops at null before comparing it.
auto UObjectBase::IsA(UClass* Class) const -> bool {
    World* world = traced();
    // The result line is written after the walk, which a fault would cut short, so the fault is
    // told beforehand.
    if (world != nullptr && world->unreadable(this)) {
        world->trace_call(fmt::format("IsA {} {} -> fault: the object's memory is unreadable",
                                      world->describe_object(this), name_of(*world, Class)));
    }
    bool found = false;
    // The step expression still runs once after a match, so current has moved on to the super by
    // then; the answer is in found and not in current.
    for (const void* current = field<const void*>(this, Layout::kClass); current != nullptr && !found;
         current = field<const void*>(current, Layout::kSuperStruct)) {
        found = current == Class;
    }
    if (world != nullptr) {
        world->trace_call(
            fmt::format("IsA {} {} -> {}", world->describe_object(this), name_of(*world, Class), found));
    }
    return found;
}

void UObject::ProcessEvent(UFunction* Function, void* Parms) {
    // Without a bound world the call does nothing and the parameter block stays as the caller
    // filled it, results included.
    if (World* world = World::current()) {
        world->process_event(this, Function, Parms);
    }
}

auto UStruct::GetSuperStruct() -> UStruct* {
    trace_read(this, "SuperStruct",
               [&](const World& w) { return name_of(w, field<const void*>(this, Layout::kSuperStruct)); });
    // Returned by value, unlike the class, name and outer, so the super cannot be changed through
    // it. It is null at the top of the hierarchy.
    return field<UStruct*>(this, Layout::kSuperStruct);
}
auto UStruct::GetSuperStruct() const -> const UStruct* {
    trace_read(this, "SuperStruct",
               [&](const World& w) { return name_of(w, field<const void*>(this, Layout::kSuperStruct)); });
    return field<const UStruct*>(this, Layout::kSuperStruct);
}

// Visits the struct's own properties in the order they were defined; those of its supers are not
// included, so a caller who wants them must follow GetSuperStruct.
auto UStruct::ForEachProperty(const std::function<LoopAction(FProperty*)>& Callable) -> void {
    if (World* world = traced()) {
        world->trace_call("ForEachProperty of " + world->describe_object(this));
    }
    if (object_properties()) {
        // The next link is read after Callable returns, so the callback must leave the current
        // child's memory in place.
        for (void* child = field<void*>(this, Layout::kChildren); child != nullptr;
             child = field<void*>(child, Layout::kNext)) {
            // Functions sit in the same chain, so the class test comes first and they do not reach
            // Callable. The child is really an object here; the FProperty members cope because
            // they choose their offsets by the same version test.
            if (is_property_class(field<const void*>(child, Layout::kClass)) &&
                Callable(static_cast<FProperty*>(child)) == LoopAction::Break) {
                return;
            }
        }
        return;
    }
    // From 4.25 on functions stay in the kChildren chain and this one holds field records, whose
    // links and class records lie at other offsets. Each record's cast flag is still tested before
    // it is handed out.
    for (void* child = field<void*>(this, Layout::kChildProperties); child != nullptr;
         child = field<void*>(child, Layout::kFieldNext)) {
        if (is_property_field_class(field<const void*>(child, Layout::kFieldClass)) &&
            Callable(static_cast<FProperty*>(child)) == LoopAction::Break) {
            return;
        }
    }
}

uint16& UFunction::GetParmsSize() {
    trace_read(this, "ParmsSize",
               [&](const World&) { return std::to_string(field<uint16>(this, Layout::kParmsSize)); });
    // Writing through the reference changes the size in engine memory only. The copy of the
    // description that define_function stored in the function's record keeps the old number.
    return member<uint16>(this, Layout::kParmsSize);
}
const uint16& UFunction::GetParmsSize() const {
    trace_read(this, "ParmsSize",
               [&](const World&) { return std::to_string(field<uint16>(this, Layout::kParmsSize)); });
    return member<const uint16>(this, Layout::kParmsSize);
}

auto UFunction::RegisterPostHook(const UnrealScriptFunctionCallable& PostCallback, void* CustomData)
    -> CallbackId {
    World* world = World::current();
    // Without a world nothing is registered and the id is 0. The hook is added before the trace
    // line is built, because that line reports the id.
    const CallbackId id = world != nullptr ? world->add_post_hook(this, PostCallback, CustomData) : 0;
    if (World* tracing = traced()) {
        tracing->trace_call(
            fmt::format("RegisterPostHook on {} -> id {}", tracing->describe_object(this), id));
    }
    return id;
}

auto FField::GetFName() -> FName {
    // Both offsets happen to be 0x18 in this layout. The choice is still made by version, so the
    // two can move independently.
    const FName name = field<FName>(this, object_properties() ? Layout::kName : Layout::kFieldName);
    if (World* world = traced()) {
        world->trace_call(fmt::format("reads the name of property {} -> \"{}\"",
                                      Lanternwick::Sim::hex_address(this),
                                      Lanternwick::Sim::narrow(World::name_text(name))));
    }
    return name;
}

// A property's own field: where it lies depends on whether properties are objects (before engine 4.25) or
// field records.
template <typename T>
T& property_member(const FField* property, std::size_t object_offset, std::size_t field_offset) {
    // The offset is chosen by the current world, so the world that owns the property must be
    // bound. GetOffset_Internal, for example, uses 0x48 before 4.25 and 0x30 from then on; taking
    // 0x48 for a field record would reach past its 0x40 bytes.
    return member<T>(const_cast<FField*>(property), object_properties() ? object_offset : field_offset);
}

// IsObject tells which member of Container was set. The two must agree, because GetFName picks
// both the member and the offset by it.
FFieldClassVariant::FFieldClassVariant(const FFieldClass* Field) : IsObject(false) {
    Container.Field = Field;
}
FFieldClassVariant::FFieldClassVariant(const UClass* Object) : IsObject(true) {
    Container.Object = Object;
}
auto FFieldClassVariant::GetFName() const -> FName {
    // A class object has its name at 0x18, a field class record at 0x00, so mixing them up would
    // read unrelated bytes as a name.
    return IsObject ? field<FName>(Container.Object, Layout::kName)
                    : field<FName>(Container.Field, Layout::kFieldClassName);
}

auto FField::GetClass() -> FFieldClassVariant {
    if (World* world = traced()) {
        world->trace_call("reads the class of property " + Lanternwick::Sim::hex_address(this));
    }
    if (object_properties()) {
        // The pointer type passed here selects the constructor and thereby IsObject, so the type
        // in the template argument matters as much as the offset.
        return FFieldClassVariant(field<const UClass*>(this, Layout::kClass));
    }
    return FFieldClassVariant(field<const FFieldClass*>(this, Layout::kFieldClass));
}

int32& FProperty::GetArrayDim() {
    // Like the other property accessors below, this returns a reference into the property's memory
    // and leaves no trace line.
    return property_member<int32>(this, Layout::kObjectPropertyArrayDim, Layout::kPropertyArrayDim);
}
int32& FProperty::GetElementSize() {
    return property_member<int32>(this, Layout::kObjectPropertyElementSize, Layout::kPropertyElementSize);
}
int32& FProperty::GetOffset_Internal() {
    return property_member<int32>(this, Layout::kObjectPropertyOffset, Layout::kPropertyOffset);
}
UClass* FObjectPropertyBase::GetPropertyClass() {
    // Null unless the property was defined with an object_class.
    return property_member<UClass*>(this, Layout::kObjectPropertyClassRef, Layout::kPropertyClassRef);
}

bool FUObjectItem::IsUnreachable() const {
    // The item is really a slot of the world's array, as handed out by IndexToObject. Bit 28 is
    // tested on its own, so other flags do not affect the answer.
    return (reinterpret_cast<const Lanternwick::Sim::ObjectItem*>(this)->flags & Layout::kUnreachableFlag) !=
           0;
}
UObject* FUObjectItem::GetUObject() const {
    // Gives the slot's pointer as it is: null for an empty slot, and an object marked unreachable
    // is still returned, so callers need IsUnreachable as well.
    return reinterpret_cast<const Lanternwick::Sim::ObjectItem*>(this)->object;
}

auto FFrame::Locals() -> uint8*& {
    // The frame must really be a ScriptFrame, as its members are found by that struct's layout.
    // The reference lets a caller replace the pointer itself.
    return reinterpret_cast<Lanternwick::Sim::ScriptFrame*>(this)->locals;
}
auto FFrame::Node() -> UFunction*& {
    return reinterpret_cast<Lanternwick::Sim::ScriptFrame*>(this)->node;
}
auto FFrame::Object() -> UObject*& {
    return reinterpret_cast<Lanternwick::Sim::ScriptFrame*>(this)->object;
}

} // namespace RC::Unreal
