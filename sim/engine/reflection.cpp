// Reflected classes, functions, properties and default objects, and the object searches over them.
#include "sim/engine/world_impl.h"

#include <fmt/format.h>

namespace Lanternwick::Sim {

namespace {

// Appends a field to the end of a chain whose links sit at `next_offset` of each field.
void append_to_chain(World& world, void* owner, std::size_t head_offset, void* field,
                     std::size_t next_offset) {
    // The owner's link sits at head_offset, while each field's link sits at next_offset, so the
    // pair switches after the first hop. On an empty chain the loop body does not run and the new
    // field becomes the head. The field's own next link is not written here and must already be
    // null, or later walks would run past it.
    void* link_holder = owner;
    std::size_t link_offset = head_offset;
    while (void* next = world.read<void*>(link_holder, link_offset)) {
        link_holder = next;
        link_offset = next_offset;
    }
    world.write(link_holder, link_offset, field);
}

} // namespace

// The full path serves as both the map key and the object's name, with no outer. A second request
// for the same path gets the same object, so classes of one module share one package.
UObject* World::Impl::package(std::wstring_view path) {
    auto it = packages.find(std::wstring(path));
    if (it != packages.end()) {
        return it->second;
    }
    UObject* object = new_object(ObjectKind::Package, package_class, path, nullptr);
    packages.emplace(std::wstring(path), object);
    return object;
}

// Caches one class per kind. Without the cache, a second property of the same kind would define
// the same path again, which define_class records as a violation.
UClass* World::Impl::property_class(const std::wstring& kind) {
    auto [it, added] = property_classes.try_emplace(kind, nullptr);
    if (added) {
        // The kind L"BoolProperty" becomes "/Script/CoreUObject.BoolProperty". There is no super
        // to inherit from, so the property cast flag is passed directly; ForEachProperty
        // recognises property objects by it.
        it->second = world.define_class(L"/Script/CoreUObject." + kind, nullptr, Layout::kPropertyCastFlag);
    }
    return it->second;
}

// Counterpart of property_class for field-chain properties. The record is plain memory and not an
// object: an FName at 0x00 and the 8-byte cast flags at 0x08, which fill the 16 bytes.
std::byte* World::Impl::field_class(const std::wstring& kind) {
    auto [it, added] = field_classes.try_emplace(kind, nullptr);
    if (added) {
        it->second = world.alloc_game_memory(16);
        world.write(it->second, Layout::kFieldClassName, World::name(kind));
        world.write(it->second, Layout::kFieldClassCastFlags, Layout::kPropertyCastFlag);
    }
    return it->second;
}

FunctionRecord* World::Impl::function_record(const UFunction* function) {
    // The world's own block record is asked before the function's memory is read, because a
    // destroyed object's memory can be unreadable and reading the id would then fault.
    const ObjectBlock* block = block_of(function);
    if (block == nullptr || !block->live || block->kind != ObjectKind::Function) {
        return nullptr;
    }
    auto id = world.read<std::uint32_t>(function, Layout::kFunctionId);
    return id < functions.size() ? &functions[id] : nullptr;
}

UClass* World::define_class(std::wstring_view full_path, UClass* super, std::uint64_t cast_flags) {
    // The last dot splits the path. In "/Script/Engine.Actor" it is at index 14, which gives the
    // package "/Script/Engine" and the short name "Actor".
    const std::size_t dot = full_path.rfind(L'.');
    // A path without a dot, with nothing before it or with nothing after it is refused, as package
    // or class would have no name.
    if (dot == std::wstring_view::npos || dot == 0 || dot + 1 == full_path.size()) {
        violation(fmt::format("define_class: \"{}\" is not a full class path", narrow(full_path)));
        return nullptr;
    }
    // A repeated definition is recorded, yet the object already there is returned, so the caller
    // can carry on with one class per path. The new super and flags are ignored.
    if (auto existing = impl_->paths.find(std::wstring(full_path)); existing != impl_->paths.end()) {
        violation(fmt::format("define_class: \"{}\" is already defined", narrow(full_path)));
        return static_cast<UClass*>(existing->second);
    }
    UObject* package = impl_->package(full_path.substr(0, dot));
    auto* cls = static_cast<UClass*>(
        impl_->new_object(ObjectKind::Class, impl_->class_class, full_path.substr(dot + 1), package));
    write(cls, Layout::kSuperStruct, super);
    // The super's flags already include those of its own ancestors, so one read covers the whole
    // line. With 0x8000 on the super and 0x1 passed in, the class gets 0x8001. Flags put on a
    // super later do not reach classes defined before.
    const std::uint64_t inherited =
        super != nullptr ? read<std::uint64_t>(super, Layout::kClassCastFlags) : 0;
    write(cls, Layout::kClassCastFlags, cast_flags | inherited);
    return cls;
}

UFunction* World::define_function(UClass* owner, FunctionDesc desc) {
    if (!is_alive(owner)) {
        violation(fmt::format("define_function: {} has no live owner", narrow(desc.name)));
        return nullptr;
    }
    auto* function = static_cast<UFunction*>(
        impl_->new_object(ObjectKind::Function, impl_->function_class, desc.name, owner));
    write(function, Layout::kParmsSize, desc.parms_size);
    // The id is the index the record is about to take: with three records present it is 3, and the
    // push_back below fills that place. Nothing may add a record between the two, or
    // function_record would find the wrong one.
    write(function, Layout::kFunctionId, static_cast<std::uint32_t>(impl_->functions.size()));
    // Before engine 4.25 this chain also carries the owner's properties, so whoever walks it must
    // tell the two apart.
    append_to_chain(*this, owner, Layout::kChildren, function, Layout::kNext);
    // The description is moved out here, so this has to follow the uses of desc.name and
    // desc.parms_size.
    impl_->functions.push_back(FunctionRecord{function, std::move(desc), FaultKind::None, 0, {}});
    return function;
}

void World::define_property(UStruct* owner, std::wstring_view name, std::uint64_t property_flags) {
    define_property(owner, PropertyDesc{.name = std::wstring(name), .flags = property_flags});
}

void World::define_property(UStruct* owner, PropertyDesc desc) {
    if (!is_alive(owner)) {
        violation(fmt::format("define_property: {} has no live owner", narrow(desc.name)));
        return;
    }
    // The engine version picks the layout once for both sides: the property accessors and
    // ForEachProperty make the same choice when they read.
    if (uses_field_properties()) {
        // A field record ends with the 8-byte class pointer at 0x38, which makes up the 0x40 bytes
        // of kFieldSize.
        std::byte* field = alloc_game_memory(Layout::kFieldSize);
        write(field, Layout::kFieldClass, impl_->field_class(desc.kind));
        write(field, Layout::kFieldOwner, owner);
        write(field, Layout::kFieldName, World::name(desc.name));
        write(field, Layout::kPropertyFlags, desc.flags);
        write(field, Layout::kPropertyArrayDim, desc.array_dim);
        write(field, Layout::kPropertyElementSize, desc.element_size);
        write(field, Layout::kPropertyOffset, desc.offset);
        write(field, Layout::kPropertyClassRef, desc.object_class);
        append_to_chain(*this, owner, Layout::kChildProperties, field, Layout::kFieldNext);
    } else {
        // Here the property is a real object with an outer. Its own fields reuse offsets that mean
        // something else in a struct or class: 0x38 is also kChildren and 0x48 also
        // kClassCastFlags, so these writes suit a property object only.
        UObject* property =
            impl_->new_object(ObjectKind::Property, impl_->property_class(desc.kind), desc.name, owner);
        write(property, Layout::kObjectPropertyFlags, desc.flags);
        write(property, Layout::kObjectPropertyArrayDim, desc.array_dim);
        write(property, Layout::kObjectPropertyElementSize, desc.element_size);
        write(property, Layout::kObjectPropertyOffset, desc.offset);
        write(property, Layout::kObjectPropertyClassRef, desc.object_class);
        append_to_chain(*this, owner, Layout::kChildren, property, Layout::kNext);
    }
}

UObject* World::define_default_object(UClass* cls) {
    const ObjectBlock* block = impl_->block_of(cls);
    if (block == nullptr || !block->live || block->kind != ObjectKind::Class) {
        violation(fmt::format("define_default_object: {} is not a class", hex_address(cls)));
        return nullptr;
    }
    // Name and outer come from the class's block record, so the default object of
    // "/Script/Engine.Actor" lands beside it as "/Script/Engine.Default__Actor". Its kind keeps it
    // out of find_all_of, which takes instances only.
    return impl_->new_object(ObjectKind::DefaultObject, cls, L"Default__" + block->name, block->outer);
}

// Scans the object array in slot order, so when two packages hold a class of the same short name,
// the one in the lower slot wins. The path table is not consulted, so a class taken out by unlist
// is still found here.
UClass* World::find_class(std::wstring_view short_name) const {
    for (std::size_t i = 0; i < impl_->items.size(); ++i) {
        UObject* object = impl_->items[i].object;
        if (object != nullptr && impl_->item_kinds[i] == ObjectKind::Class &&
            object_name(object) == short_name) {
            return static_cast<UClass*>(object);
        }
    }
    return nullptr;
}

UObject* World::find_object(std::wstring_view full_path) const {
    auto it = impl_->paths.find(std::wstring(full_path));
    // A path entry alone is no proof of life, so the object is tested too and a destroyed one
    // yields null.
    return it != impl_->paths.end() && is_alive(it->second) ? it->second : nullptr;
}

void World::find_all_of(std::wstring_view class_short_name, std::vector<UObject*>& out) const {
    // FNAME_Find looks the name up without adding it. A name absent from the table comes back as
    // None, and no class can bear it, so the scan is skipped.
    const FName wanted(class_short_name, RC::Unreal::FNAME_Find);
    if (wanted.IsNone()) {
        return;
    }
    for (std::size_t i = 0; i < impl_->items.size(); ++i) {
        const ObjectItem& item = impl_->items[i];
        // Empty slots, objects marked unreachable, and classes, packages or default objects are
        // passed over. The results are appended to out, which is not cleared first.
        if (item.object == nullptr || (item.flags & Layout::kUnreachableFlag) != 0 ||
            impl_->item_kinds[i] != ObjectKind::Instance) {
            continue;
        }
        // Walks from the object's class up through its supers, so an instance of a class derived
        // from Actor is found under both names. The break keeps it from being added twice if a
        // name recurs higher up.
        for (auto* cls = read<const void*>(item.object, Layout::kClass); cls != nullptr;
             cls = read<const void*>(cls, Layout::kSuperStruct)) {
            if (read<FName>(cls, Layout::kName) == wanted) {
                out.push_back(item.object);
                break;
            }
        }
    }
}

} // namespace Lanternwick::Sim
