// The world's life: construction with the core reflection objects, binding as the current world,
// violations, game memory, and release of everything at the end.
#include "Unreal/FMemory.hpp"
#include "sim/engine/page_memory.h"
#include "sim/engine/world_impl.h"

#include <fmt/format.h>

#include <algorithm>

namespace RC::Unreal {
FMalloc** GMalloc = nullptr;
} // namespace RC::Unreal

namespace Lanternwick::Sim {

namespace {
World* g_current = nullptr;
// GMalloc is a pointer to a pointer, so the allocator pointer needs a variable with a lasting
// address for it to refer to.
RC::Unreal::FMalloc* g_current_malloc = nullptr;
} // namespace

// Moves the current world and the host's allocator together, so that host code allocates from the
// world it is working on. With a null world the allocator argument is ignored and GMalloc becomes
// null.
void bind_current_world(World* world, EngineAllocator* allocator) {
    g_current = world;
    if (world != nullptr) {
        g_current_malloc = reinterpret_cast<RC::Unreal::FMalloc*>(allocator);
        RC::Unreal::GMalloc = &g_current_malloc;
    } else {
        g_current_malloc = nullptr;
        RC::Unreal::GMalloc = nullptr;
    }
}

std::string narrow(std::wstring_view text) {
    std::string out;
    out.reserve(text.size());
    for (wchar_t c : text) {
        out += (c >= 0x20 && c < 0x7F) ? static_cast<char>(c) : '?';
    }
    return out;
}

std::string hex_address(const void* address) {
    return fmt::format("0x{:012X}", reinterpret_cast<std::uintptr_t>(address));
}

World::World() : World(Options{}) {}

World::World(Options options) : impl_(std::make_unique<Impl>(*this, options)) {
    Impl& impl = *impl_;
    // Address and size are both a whole page, because memory protection works on whole pages and
    // must not cover neighbouring blocks.
    impl.poison_page = impl.space.take(PageMemory::page_size(), PageMemory::page_size());
    PageMemory::make_unreadable(impl.poison_page, PageMemory::page_size());

    // The class of classes is its own class; everything else is built on it.
    UObject* class_class = impl.new_object(ObjectKind::Class, nullptr, L"Class", nullptr);
    // The first class is made with a null class because no class exists yet, and is then pointed
    // at itself. class_class has to be set before the next object, which takes it as its class.
    write(class_class, Layout::kClass, class_class);
    impl.class_class = static_cast<UClass*>(class_class);
    impl.package_class =
        static_cast<UClass*>(impl.new_object(ObjectKind::Class, impl.class_class, L"Package", nullptr));
    UObject* core = impl.package(L"/Script/CoreUObject");
    for (UObject* cls :
         {static_cast<UObject*>(impl.class_class), static_cast<UObject*>(impl.package_class)}) {
        // These two classes were made before their package could exist. Their outer is now filled
        // in both in engine memory and in the block record, and only then is the path computed and
        // entered, as it depends on the outer.
        write(cls, Layout::kOuter, core);
        impl.block_of(cls)->outer = core;
        impl.paths[object_path(cls)] = cls;
    }
    // define_class needs class_class and package_class, so it can be used only from here on.
    // function_class must be ready before the first define_function.
    impl.function_class = define_class(L"/Script/CoreUObject.Function", nullptr);
    // The plain property kind first, as the engine's own classes come before any game module's.
    impl.property_class(L"Property");
    impl.field_class(L"Property");
}

World::~World() {
    // Unbinding comes first, so that the globals do not point at a world being torn down. Another
    // world that is current stays bound.
    if (g_current == this) {
        bind_current_world(nullptr, nullptr);
    }
    Impl& impl = *impl_;
    if (impl.unloaded_end != 0) {
        // Hooks whose code is gone are kept for good, as they are: destroying one would run that code.
        static auto* const abandoned = new std::vector<std::deque<PostHook>>();
        for (FunctionRecord& record : impl.functions) {
            abandoned->push_back(std::move(record.post_hooks));
        }
    }
    impl.release_engine_blocks();
    impl.unmap_all();
}

int World::engine_major() const {
    return impl_->options.engine_major;
}
int World::engine_minor() const {
    return impl_->options.engine_minor;
}
MemoryMode World::memory_mode() const {
    return impl_->options.memory;
}

bool World::uses_field_properties() const {
    // The minor version counts only for major 4: 4.24 gives false and 4.25 true, while 5.1 is true
    // although 1 is below 25.
    return engine_major() > 4 || (engine_major() == 4 && engine_minor() >= 25);
}

World* World::current() {
    return g_current;
}

std::byte* World::alloc_game_memory(std::size_t size) {
    // A request for zero bytes takes one byte. The 16-byte alignment suits the pointers and 64-bit
    // values stored in such memory.
    return impl_->space.take(std::max<std::size_t>(size, 1), 16);
}

void World::violation(std::string message) {
    impl_->violations.push_back(std::move(message));
}

const std::vector<std::string>& World::violations() const {
    return impl_->violations;
}

bool World::check_object(const void* object, std::string_view what) {
    const ObjectBlock* block = impl_->block_of(object);
    // An address without a block gives false but records nothing; only a destroyed object counts
    // as a violation.
    if (block == nullptr) {
        return false;
    }
    if (!block->live) {
        violation(fmt::format("{}: destroyed object {} ({}) used", what, hex_address(object),
                              narrow(object_path(static_cast<const UObject*>(object)))));
        return false;
    }
    return true;
}

// The world bound before is saved before the new one replaces it. Scopes can be nested and must
// end in reverse order, and the outer world must outlive the inner scope.
ScopedWorld::ScopedWorld(World& world) : previous_(World::current()) {
    bind_current_world(&world, &world.impl_->malloc);
}

ScopedWorld::~ScopedWorld() {
    // With no world bound before, both arguments are null, which unbinds everything; the test
    // avoids taking the allocator of a null world.
    bind_current_world(previous_, previous_ != nullptr ? &previous_->impl_->malloc : nullptr);
}

} // namespace Lanternwick::Sim
