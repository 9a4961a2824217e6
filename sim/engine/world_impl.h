// Inner state of a World, shared by the files that implement its parts.
#pragma once

#include "sim/engine/address_space.h"
#include "sim/engine/world.h"

#include <deque>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace Lanternwick::Sim {

// The engine's allocator interface; the host's FMalloc views an object of it.
class EngineAllocator {
public:
    virtual ~EngineAllocator() = default;
    virtual void* malloc(std::size_t count, std::uint32_t alignment) = 0;
    virtual void free(void* original) = 0;
};

enum class ObjectKind : std::uint8_t { Package, Class, Function, Property, DefaultObject, Instance };

// One object's block (its own pages in strict memory, a piece of an arena in packed memory) and the world's
// own record of what was built in it, kept after destruction so that names and paths of destroyed objects can
// still be reported.
struct ObjectBlock {
    std::byte* base = nullptr;
    std::size_t size = 0;
    bool live = false;
    std::int32_t index = -1;
    ObjectKind kind = ObjectKind::Instance;
    std::wstring name;
    const UObject* outer = nullptr;
};

struct PostHook {
    std::int32_t id = 0;
    RC::Unreal::UnrealScriptFunctionCallable callable;
    void* custom_data = nullptr;
};

struct FunctionRecord {
    UFunction* function = nullptr;
    FunctionDesc desc;
    FaultKind fault = FaultKind::None;
    std::uint64_t calls = 0;
    std::deque<PostHook> post_hooks;  // a deque: hooks may be added while one runs
    std::vector<ParamField> params{}; // what the call trace shows
    // Set when this game build changed the function's parameters: what changed. Any block the mod builds was
    // laid out for the parameters as they were, so a call with one is a violation.
    std::string changed_parameters{};
};

struct World::Impl {
    // The world's engine allocator object, which GMalloc leads to while the world is bound.
    class EngineMalloc final : public EngineAllocator {
    public:
        explicit EngineMalloc(Impl& impl) : impl_(impl) {}
        void* malloc(std::size_t count, std::uint32_t alignment) override;
        void free(void* original) override;

    private:
        Impl& impl_;
    };

    Impl(World& owner, Options opts) : world(owner), options(opts), malloc(*this) {}

    World& world;
    Options options;
    // where every object, engine array and game record lives; declared first, so that it goes last
    AddressSpace space;

    // objects, keyed by address
    std::unordered_map<const void*, ObjectBlock> blocks;
    // the object array; a deque so that item addresses stay put as it grows
    std::deque<ObjectItem> items;
    std::vector<ObjectKind> item_kinds;
    std::vector<std::int32_t> free_indices;
    std::int32_t next_serial = 1;
    void* poison_page = nullptr;

    // packed memory: the arenas objects are carved from, and freed blocks by size, the latest freed last
    std::vector<std::pair<std::byte*, std::size_t>> arenas;
    std::byte* arena_cursor = nullptr;
    std::byte* arena_end = nullptr;
    std::unordered_map<std::size_t, std::vector<std::byte*>> free_blocks;

    // reflection
    UClass* class_class = nullptr;
    UClass* package_class = nullptr;
    UClass* function_class = nullptr;
    // the class of each kind of property: a class object before engine 4.25, a field class record after
    std::map<std::wstring, UClass*> property_classes;
    std::map<std::wstring, std::byte*> field_classes;
    std::unordered_map<std::wstring, UObject*> packages;
    std::unordered_map<std::wstring, UObject*> paths;
    std::deque<FunctionRecord> functions;
    std::int32_t next_hook_id = 1;
    // code of the unloaded mod library, which hooks may still call
    std::uintptr_t unloaded_begin = 0;
    std::uintptr_t unloaded_end = 0;

    // game memory and engine allocator
    EngineMalloc malloc;
    // engine arrays handed out, each with its shape (rounded size, alignment); freed ones by shape, the
    // latest freed last, which the next array of that shape takes, as the game's allocator would
    using BlockShape = std::pair<std::size_t, std::size_t>;
    std::unordered_map<void*, BlockShape> engine_blocks;
    std::unordered_set<void*> freed_engine_blocks;
    std::map<BlockShape, std::vector<std::byte*>> free_engine_blocks;

    // calls
    std::unique_ptr<std::byte[]> scratch_block;
    std::function<void(UFunction*, const std::byte*)> fault_observer;
    std::function<void(const CallSeen&)> call_observer;
    std::uint64_t native_ns = 0;
    std::uint64_t engine_ns = 0; // calls that ran to their end, from entry to their post-hooks
    std::uint64_t nested_ns = 0;

    std::vector<std::string> violations;

    // the call trace
    std::function<void(const std::string&)> call_sink;
    std::function<std::string(const void*)> call_label;
    bool call_trace_paused = false;
    const void* index_read_from = nullptr; // the object whose index the liveness test just read
    std::int32_t index_read = 0;

    const ObjectBlock* block_of(const void* address) const {
        auto it = blocks.find(address);
        return it == blocks.end() ? nullptr : &it->second;
    }
    ObjectBlock* block_of(const void* address) {
        auto it = blocks.find(address);
        return it == blocks.end() ? nullptr : &it->second;
    }
    // The package object of a path such as "/Script/G1R", made on first use.
    UObject* package(std::wstring_view path);
    // The class of a kind of property, made on first use.
    UClass* property_class(const std::wstring& kind);
    std::byte* field_class(const std::wstring& kind);
    // The record of a function of this world, or null.
    FunctionRecord* function_record(const UFunction* function);
    // Object memory (object_memory.cpp). A readable, zeroed block of at least `size` bytes for a new object:
    // fresh pages (strict), or a freed block of the same size, else the next piece of an arena (packed).
    ObjectBlock& allocate_block(std::size_t size);
    // A destroyed object's block: made unreadable (strict) or put on its size's free list, bytes kept.
    void release_block(ObjectBlock& block);
    // Takes a freed block back for a new object at the same address, zeroed and readable.
    void reclaim_block(ObjectBlock& block);
    // Forgets every object's block; the memory itself goes with the address space.
    void unmap_all();
    // Builds an object of the given kind in a newly allocated block and enters it in the object array.
    UObject* new_object(ObjectKind kind, UClass* cls, std::wstring_view name, const UObject* outer,
                        std::size_t size = kDefaultObjectSize);
    // Builds an object in a (zeroed, readable) block and enters it in the object array.
    UObject* build_object(ObjectBlock& block, ObjectKind kind, UClass* cls, std::wstring_view name,
                          const UObject* outer);
    // Runs a function with its injected fault, its native and its post-hooks.
    void run_function(UObject* self, UFunction* function, void* params, const char* caller);
    // One call being run: where it came from and whether it is traced. Plain data, as a fault leaves the
    // frames that hold it without unwinding them.
    struct CallSite {
        UObject* self;
        UFunction* function;
        std::byte* block;
        const char* caller;
        bool traced;
        bool from_host;
    };
    void refuse_dead_self(const FunctionRecord& record, UObject* self, UFunction* function, void* params,
                          const char* caller, bool traced);
    void tell_fault(const FunctionRecord& record, const CallSite& site, const char* outcome);
    void inject_fault(FunctionRecord& record, Call& call, const CallSite& site);
    void run_post_hooks(FunctionRecord& record, UObject* self, UFunction* function, std::byte* block);
    [[noreturn]] void hardware_fault(const void* unreadable);
    // The call trace's text of the function's parameters: the arguments, or (results) what it wrote back.
    std::string parameter_text(const FunctionRecord& record, const std::byte* block, bool results) const;
    std::string array_text(const std::byte* at, std::size_t stride) const;
    void trace_function(const FunctionRecord& record, const UObject* self, const std::byte* block,
                        const char* caller, const char* outcome);
    void* engine_alloc(std::size_t size, std::size_t alignment);
    // Makes every engine array's memory plain again before the address space goes (sanitizer builds mark
    // freed ones).
    void release_engine_blocks();
};

// Makes `world` the one the host interface works on (null: none), with its allocator and version.
void bind_current_world(World* world, EngineAllocator* allocator);

std::string narrow(std::wstring_view text);
std::string hex_address(const void* address);

} // namespace Lanternwick::Sim
