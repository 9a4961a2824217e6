// The reference engine: objects in real memory at the byte layout the mod reads, the object array with
// serial numbers and the unreachable mark, reflected classes, functions and properties, ProcessEvent, the
// engine allocator and a record of contract violations. One World is one running game; several may live in
// one process, and the host interface works on the one bound as current (ScopedWorld).
//
// Faults it can inject, and why the mod must survive each:
//  - a destroyed object: weak handles read null, and its memory either becomes unreadable, so that any
//    read faults (strict memory, for finding stale reads), or stays mapped with the old bytes until the
//    allocator hands the block to the next object of its size, as the game's allocator does (packed
//    memory); the real game frees objects under the mod's feet whenever it collects garbage;
//  - a new object at a freed address: stale raw pointers then name a different object;
//  - a game function that faults (access violation, before or after writing part of its result) or
//    throws: game code run on half-destroyed objects does both.
// Contract violations (a destroyed object handed to the game, a result field not zeroed before a call, a
// block too small for its function, an engine array freed twice or never) are recorded, and a run that has
// any fails.
#pragma once

#include "Unreal/FField.hpp"
#include "Unreal/NameTypes.hpp"
#include "Unreal/UClass.hpp"
#include "Unreal/UFunction.hpp"
#include "Unreal/UFunctionStructs.hpp"
#include "Unreal/UObjectArray.hpp"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#if defined(_WIN32)
#if defined(RC_UE4SS_EXPORTS)
#define SIM_API __declspec(dllexport)
#else
#define SIM_API __declspec(dllimport)
#endif
#else
#define SIM_API __attribute__((visibility("default")))
#endif

namespace Lanternwick::Sim {

using RC::Unreal::FField;
using RC::Unreal::FName;
using RC::Unreal::FUObjectItem;
using RC::Unreal::UClass;
using RC::Unreal::UField;
using RC::Unreal::UFunction;
using RC::Unreal::UObject;
using RC::Unreal::UStruct;

// Byte layout of engine memory in this engine build.
namespace Layout {
// every object
inline constexpr std::size_t kObjectFlags = 0x08;   // int32
inline constexpr std::size_t kInternalIndex = 0x0C; // int32
inline constexpr std::size_t kClass = 0x10;         // UClass*
inline constexpr std::size_t kName = 0x18;          // FName
inline constexpr std::size_t kOuter = 0x20;         // UObject*
// UField
inline constexpr std::size_t kNext = 0x28; // UField*
// UStruct
inline constexpr std::size_t kSuperStruct = 0x30;     // UStruct*
inline constexpr std::size_t kChildren = 0x38;        // UField*
inline constexpr std::size_t kChildProperties = 0x40; // FField*
// UClass
inline constexpr std::size_t kClassCastFlags = 0x48; // uint64
// UFunction
inline constexpr std::size_t kParmsSize = 0x48;  // uint16
inline constexpr std::size_t kFunctionId = 0x4C; // uint32, index into the world's function table
// property as an object (before engine 4.25)
inline constexpr std::size_t kObjectPropertyFlags = 0x38;       // uint64
inline constexpr std::size_t kObjectPropertyArrayDim = 0x40;    // int32
inline constexpr std::size_t kObjectPropertyElementSize = 0x44; // int32
inline constexpr std::size_t kObjectPropertyOffset = 0x48;      // int32
inline constexpr std::size_t kObjectPropertyClassRef = 0x50;    // UClass*
// FField (not an object)
inline constexpr std::size_t kFieldClass = 0x00;          // field class record
inline constexpr std::size_t kFieldOwner = 0x08;          // owning struct
inline constexpr std::size_t kFieldNext = 0x10;           // FField*
inline constexpr std::size_t kFieldName = 0x18;           // FName
inline constexpr std::size_t kPropertyFlags = 0x20;       // uint64
inline constexpr std::size_t kPropertyArrayDim = 0x28;    // int32
inline constexpr std::size_t kPropertyElementSize = 0x2C; // int32
inline constexpr std::size_t kPropertyOffset = 0x30;      // int32: in its container
inline constexpr std::size_t kPropertyClassRef = 0x38;    // UClass*: an object property's class
inline constexpr std::size_t kFieldSize = 0x40;
// field class record
inline constexpr std::size_t kFieldClassName = 0x00;      // FName
inline constexpr std::size_t kFieldClassCastFlags = 0x08; // uint64
// object array item flags
inline constexpr std::int32_t kUnreachableFlag = 1 << 28;
// class cast flag that every property class carries
inline constexpr std::uint64_t kPropertyCastFlag = 0x8000;
// property flag of deprecated properties
inline constexpr std::uint64_t kDeprecatedPropertyFlag = 0x20000000;
} // namespace Layout

// One slot of the engine's object array, as the engine lays it out; the host's FUObjectItem views it.
struct ObjectItem {
    UObject* object;
    std::int32_t flags;
    std::int32_t cluster_root_index;
    std::int32_t serial_number;
    std::int32_t padding;
};
static_assert(sizeof(ObjectItem) == 24);

// The engine's frame of a running script function; the host's FFrame views it.
struct ScriptFrame {
    UFunction* node;
    UObject* object;
    std::uint8_t* locals;
};

inline constexpr std::size_t kDefaultObjectSize = 4096;

class World;

// One execution of a game function.
struct Call {
    World& world;
    UObject* self;
    UFunction* function;
    std::byte* params;
};

using NativeFunction = std::function<void(Call&)>;

struct FunctionDesc {
    std::wstring name;             // short name, e.g. L"AddOutline"
    std::uint16_t parms_size = 0;  // the function's whole parameter block
    std::size_t result_offset = 0; // first byte the function writes back (for partial-write faults)
    NativeFunction native;
};

enum class FaultKind {
    None,
    AccessViolation,                  // faults before touching the block
    AccessViolationAfterPartialWrite, // writes the first 8 result bytes, then faults
    Throw,                            // throws a C++ exception out of game code
};

// A reflected property: its name, its property class ("ObjectProperty", "BoolProperty", ...), where its
// value lies in its container (an object, or a function's parameter block) and, for an object or class
// property, the class it refers to.
struct PropertyDesc {
    std::wstring name;
    std::wstring kind = L"Property";
    std::int32_t offset = 0;
    std::int32_t element_size = 0;
    std::int32_t array_dim = 1;
    UClass* object_class = nullptr;
    std::uint64_t flags = 0;
};

// One parameter of a game function, as the call trace shows it.
struct ParamField {
    enum class Type {
        Object,      // an object pointer
        Class,       // a class pointer
        Bool,        // one byte
        Byte,        // uint8
        Int32,       //
        Float,       //
        Name,        // an FName
        Vector,      // three doubles
        Colour,      // four floats
        ObjectArray, // data pointer, int32 count, int32 capacity; elements are object pointers
        ItemArray,   // the same, elements of 16 bytes with the item's pointer first
    };
    const char* name = "";
    std::size_t offset = 0;
    Type type = Type::Object;
    bool result = false; // written by the function: shown after the call
};

// Where objects live.
enum class MemoryMode {
    Strict, // each object in its own pages, unreadable once destroyed; a freed block is reused only on
            // request
    Packed, // objects side by side as an allocator packs them; freed blocks stay readable and are reused
};

class SIM_API World {
public:
    struct Options {
        int engine_major = 5;
        int engine_minor = 1;
        MemoryMode memory = MemoryMode::Strict;
    };

    explicit World(Options options);
    World();
    ~World();
    World(const World&) = delete;
    World& operator=(const World&) = delete;

    int engine_major() const;
    int engine_minor() const;
    MemoryMode memory_mode() const;
    // Properties are field-chain records from engine 4.25 on, object-chain children before.
    bool uses_field_properties() const;

    // Names live in one process-wide table, like the engine's.
    static FName name(std::wstring_view text);
    static std::wstring name_text(FName name);

    // --- reflection
    // full_path: "/Script/Module.ShortName"
    UClass* define_class(std::wstring_view full_path, UClass* super, std::uint64_t cast_flags = 0);
    UFunction* define_function(UClass* owner, FunctionDesc desc);
    void define_property(UStruct* owner, std::wstring_view name, std::uint64_t property_flags = 0);
    // Properties follow one another in the owner's chain in the order they are defined, as the engine keeps
    // a function's parameters in their declared order.
    void define_property(UStruct* owner, PropertyDesc desc);
    // "/Script/Module.Default__ShortName"
    UObject* define_default_object(UClass* cls);
    UClass* find_class(std::wstring_view short_name) const;

    // --- objects
    UObject* spawn(UClass* cls, std::wstring_view name, UObject* outer = nullptr,
                   std::size_t size = kDefaultObjectSize);
    // Takes the object out of the object array and frees its block: unreadable and kept for spawn_at
    // (strict), or left as it is for the next object of its size (packed).
    void destroy(UObject* object);
    // Builds a new object in the block of a destroyed one, at the same address; null (and a violation) when
    // the address is not that of a destroyed object, or the allocator has handed the block out again.
    UObject* spawn_at(void* freed_address, UClass* cls, std::wstring_view name, UObject* outer = nullptr);
    // Marks or clears the object's unreachable mark (garbage collection in progress).
    void set_unreachable(UObject* object, bool unreachable);
    // The world's own bookkeeping; never faults. was_destroyed: the address is that of a destroyed object
    // whose block nothing has taken since.
    bool is_alive(const void* address) const;
    bool was_destroyed(const void* address) const;
    std::wstring object_name(const UObject* object) const;
    std::wstring object_path(const UObject* object) const;

    template <typename T>
    void write(void* object, std::size_t offset, const T& value) {
        std::memcpy(static_cast<std::byte*>(object) + offset, &value, sizeof(T));
    }
    template <typename T>
    T read(const void* object, std::size_t offset) const {
        T value;
        std::memcpy(&value, static_cast<const std::byte*>(object) + offset, sizeof(T));
        return value;
    }

    // Game-owned memory (container slots, entries); freed with the world.
    std::byte* alloc_game_memory(std::size_t size);

    // --- engine allocator: arrays a game function hands to its caller
    void* engine_alloc(std::size_t size);
    void engine_free(void* data); // a pointer it never handed out, or one freed twice, is a violation
    std::size_t outstanding_engine_blocks() const;

    // --- object search
    UObject* find_object(std::wstring_view full_path) const;
    // Takes a path out of the object search while the object stays: a game build that lacks the symbol.
    void unlist(std::wstring_view full_path);
    void find_all_of(std::wstring_view class_short_name, std::vector<UObject*>& out) const;
    ObjectItem* item(std::int32_t index);
    std::int32_t object_count() const;

    // --- functions
    // The host's ProcessEvent: runs the native (with any injected fault), then the post-hooks.
    void process_event(UObject* self, UFunction* function, void* params);
    // The game running one of its own functions: the same, from the game's side.
    void call_from_game(UObject* self, UFunction* function, void* params);
    void set_fault(UFunction* function, FaultKind kind);
    // This game build changed the function's parameters (`what` says how): from now on a call through
    // ProcessEvent hands it a block laid out for other parameters, a violation, and the function does not
    // run.
    void change_parameters(UFunction* function, std::string what);
    // Told of each injected fault as it strikes, with the caller's parameter block: whoever keeps the game's
    // books learns that the call's outcome is unknown to its caller.
    void set_fault_observer(std::function<void(UFunction*, const std::byte*)> observer);
    // Told of every call the host passes into the game (not the game's own calls), once it has run or as
    // its injected fault strikes: the checkers keep their own record of what the mod asked and was told.
    struct CallSeen {
        const UObject* self = nullptr;
        UFunction* function = nullptr;
        const std::byte* block = nullptr; // the caller's parameter block, results written unless faulted
        bool faulted = false;
    };
    void set_call_observer(std::function<void(const CallSeen&)> observer);
    // The parameters the game declares for the function (name, offset, kind), or null for none.
    const std::vector<ParamField>* parameter_fields(const UFunction* function) const;
    // Calls of the function so far (the mod's and the game's).
    std::uint64_t call_count(const UFunction* function) const;
    // Time spent inside native game functions, for benchmarks that show the mod's own cost apart.
    std::uint64_t native_nanoseconds() const;
    // Time from entering ProcessEvent to running the post-hooks, the native functions included: what a
    // call costs inside the engine, of which the reference engine's own record keeping (finding the
    // function's record, the liveness test of the object, fault injection) is the part beyond the native
    // time. Calls that faulted are not counted.
    std::uint64_t engine_call_nanoseconds() const;
    std::int32_t add_post_hook(UFunction* function, RC::Unreal::UnrealScriptFunctionCallable callable,
                               void* custom_data);
    // Drops every post-hook (a host that never unloaded the code they run may do this at its end).
    void clear_post_hooks();
    // The host unloaded the library holding [begin, end) while hooks registered from it stay, as the game
    // cannot drop them. Calling such a hook runs code that is gone, which crash reports name; the world
    // never destroys the hooks, as that too would run that code.
    void code_unloaded(const void* begin, const void* end);
    // Whether the address lies in code unloaded that way; safe inside a signal handler.
    bool in_unloaded_code(const void* address) const;

    // --- the trace of every call the host passes into the game (the runner's --trace=all)
    // Each call becomes one line told to `sink`; `label` names an object (the scenario's id) or gives "" to
    // leave it to the world's own record; it is asked about destroyed objects too, so it must not read their
    // memory. An empty sink turns the trace off; while off nothing is formatted.
    void set_call_trace(std::function<void(const std::string&)> sink,
                        std::function<std::string(const void*)> label);
    // While paused (the game's own bookkeeping between the mod's turns) nothing is traced.
    void set_call_trace_paused(bool paused);
    bool tracing_calls() const { return tracing_calls_; }
    void trace_call(const std::string& line);
    // "<label or name> 0x..." of an object, "(destroyed)" added when it is gone; null as "null".
    std::string describe_object(const void* object) const;
    // Reading the object's memory faults: it was destroyed and strict memory made its block unreadable.
    bool unreadable(const void* object) const;
    // The parameters the trace shows for calls of the function.
    void describe_parameters(UFunction* function, std::vector<ParamField> fields);
    // The liveness test reads an object's index, then looks the index up: the lookup's line names the object.
    void note_index_read(const void* object);
    void trace_index_lookup(std::int32_t index, const ObjectItem* item);

    // --- contract violations
    void violation(std::string message);
    const std::vector<std::string>& violations() const;
    // Checks an object the game is handed: records a violation naming `what` when it is destroyed.
    bool check_object(const void* object, std::string_view what);

    // The world the host interface works on.
    static World* current();

private:
    friend class ScopedWorld;
    struct Impl;
    std::unique_ptr<Impl> impl_;
    bool tracing_calls_ = false; // kept here so that every host call tests it without a call
};

// Binds a world as the current one for the host interface while in scope.
class SIM_API ScopedWorld {
public:
    explicit ScopedWorld(World& world);
    ~ScopedWorld();
    ScopedWorld(const ScopedWorld&) = delete;
    ScopedWorld& operator=(const ScopedWorld&) = delete;

private:
    World* previous_;
};

} // namespace Lanternwick::Sim
