// Running game functions: the object check, the injected fault, the native, then the post-hooks.
//
// A fault raised here leaves through the caller's guard without unwinding these frames, so nothing on
// the way may hold state that needs undoing: the scratch block belongs to the world, and the native time
// is kept so that an abandoned frame leaves nothing half-counted that a later call would trip over.
#include "sim/engine/world_impl.h"

#include "DynamicOutput/Output.hpp"

#include <fmt/format.h>

#include <chrono>
#include <cstdlib>
#include <stdexcept>

namespace Lanternwick::Sim {

namespace {
std::uint64_t now_ns() {
    return static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::nanoseconds>(
                                          std::chrono::steady_clock::now().time_since_epoch())
                                          .count());
}
// Kept apart so that its strings are gone before the caller faults.
void report_bad_self(World& world, const UObject* self, const UFunction* function, const char* caller) {
    const std::string what = fmt::format("{} of {}", caller, narrow(world.object_path(function)));
    if (!world.check_object(self, what)) {
        if (!world.was_destroyed(self)) {
            world.violation(fmt::format("{}: {} is not an object of this world", what, hex_address(self)));
        }
    }
}
} // namespace

void World::Impl::hardware_fault(const void* unreadable) {
    [[maybe_unused]] volatile std::byte value = *static_cast<const volatile std::byte*>(unreadable);
    std::abort(); // not reached: the read faults
}

// The call trace's line of a call: the function, the object, the arguments and what came of it. Kept apart,
// like report_bad_self, so that its strings are gone before the caller faults.
void World::Impl::trace_function(const FunctionRecord& record, const UObject* self, const std::byte* block,
                                 const char* caller, const char* outcome) {
    std::string line = fmt::format("{} {} on {}", caller, narrow(world.object_name(record.function)),
                                   world.describe_object(self));
    if (const std::string arguments = parameter_text(record, block, false); !arguments.empty()) {
        line += " (" + arguments + ")";
    }
    if (outcome != nullptr) {
        line += std::string(" -> ") + outcome;
    } else if (const std::string results = parameter_text(record, block, true); !results.empty()) {
        line += " -> " + results;
    } else {
        line += " -> done";
    }
    world.trace_call(line);
}

// A call on something that is no live object: reported, traced, and in strict memory a fault when the
// object was destroyed.
void World::Impl::refuse_dead_self(const FunctionRecord& record, UObject* self, UFunction* function,
                                   void* params, const char* caller, bool traced) {
    report_bad_self(world, self, function, caller);
    const bool faults = world.was_destroyed(self) && options.memory == MemoryMode::Strict;
    if (traced) {
        trace_function(record, self, static_cast<const std::byte*>(params), caller,
                       faults ? "fault: the object's memory is unreadable" : "refused: not a live object");
    }
    if (faults) {
        // The engine would read the object's header now; in packed memory that read finds the old bytes.
        hardware_fault(reinterpret_cast<const std::byte*>(self) + Layout::kInternalIndex);
    }
}

// What came of a call that faulted: traced, and told to the fault observer and, for the host's calls, to the
// call observer.
void World::Impl::tell_fault(const FunctionRecord& record, const CallSite& site, const char* outcome) {
    if (site.traced) {
        trace_function(record, site.self, site.block, site.caller, outcome);
    }
    if (fault_observer) {
        fault_observer(site.function, site.block);
    }
    if (call_observer && site.from_host) {
        call_observer(CallSeen{site.self, site.function, site.block, true});
    }
}

// The fault injected into the function, if any; it does not return then.
void World::Impl::inject_fault(FunctionRecord& record, Call& call, const CallSite& site) {
    switch (record.fault) {
    case FaultKind::None:
        break;
    case FaultKind::AccessViolation:
        tell_fault(record, site, "fault: access violation");
        hardware_fault(poison_page);
    case FaultKind::AccessViolationAfterPartialWrite: {
        const std::size_t size = record.desc.parms_size;
        scratch_block = std::make_unique<std::byte[]>(size);
        std::memcpy(scratch_block.get(), site.block, size);
        call.params = scratch_block.get();
        if (record.desc.native) {
            record.desc.native(call);
        }
        const std::size_t offset = std::min(record.desc.result_offset, size);
        std::memcpy(site.block + offset, scratch_block.get() + offset,
                    std::min<std::size_t>(8, size - offset));
        tell_fault(record, site, "fault: access violation after writing part of the result");
        hardware_fault(poison_page);
    }
    case FaultKind::Throw:
        tell_fault(record, site, "fault: the game function threw");
        throw std::runtime_error("game function " + narrow(world.object_name(site.function)) + " threw");
    }
}

// The hooks registered to run after the function; what one throws, the host logs and the game goes on.
void World::Impl::run_post_hooks(FunctionRecord& record, UObject* self, UFunction* function,
                                 std::byte* block) {
    for (std::size_t i = 0; i < record.post_hooks.size(); ++i) {
        PostHook& hook = record.post_hooks[i];
        ScriptFrame frame{function, self, reinterpret_cast<std::uint8_t*>(block)};
        RC::Unreal::UnrealScriptFunctionCallableContext context{
            self, *reinterpret_cast<RC::Unreal::FFrame*>(&frame), nullptr};
        try {
            hook.callable(context, hook.custom_data);
        } catch (const std::exception& error) {
            RC::Output::send(
                fmt::format(L"[UE4SS] post-hook on {} threw: {}\n", world.object_name(function),
                            std::wstring(error.what(), error.what() + std::strlen(error.what()))));
        }
    }
}

void World::Impl::run_function(UObject* self, UFunction* function, void* params, const char* caller) {
    const std::uint64_t entered = now_ns();
    FunctionRecord* record = function_record(function);
    if (record == nullptr) {
        world.violation(fmt::format("{}: {} is not a function of this world", caller, hex_address(function)));
        return;
    }
    // The game's own calls are traced too: they show which of the mod's calls its hooks made.
    const bool traced = world.tracing_calls();
    if (!world.is_alive(self)) {
        refuse_dead_self(*record, self, function, params, caller, traced);
        return;
    }
    if (!record->changed_parameters.empty() && std::string_view(caller) == "ProcessEvent") {
        world.violation(
            fmt::format("{} called with a block laid out for the parameters it had before this game "
                        "build ({})",
                        narrow(world.object_name(function)), record->changed_parameters));
        return;
    }
    ++record->calls;
    auto* block = static_cast<std::byte*>(params);
    Call call{world, self, function, block};
    const bool from_host = std::strcmp(caller, "ProcessEvent") == 0;
    inject_fault(*record, call, CallSite{self, function, block, caller, traced, from_host});

    // Native time counts only the function's own work: calls it makes itself are taken off.
    const std::uint64_t start = now_ns();
    const std::uint64_t outer_nested = nested_ns;
    nested_ns = 0;
    if (record->desc.native) {
        record->desc.native(call);
    }
    native_ns += now_ns() - start - nested_ns;
    const std::uint64_t nested_in_native = nested_ns;
    // Before the post-hooks, so that calls a hook makes follow the call that ran it.
    if (traced) {
        trace_function(*record, self, block, caller, nullptr);
    }
    if (call_observer && from_host) {
        call_observer(CallSeen{self, function, block, false});
    }
    // The hooks run below are the mod's own time; calls made from inside the function count their own.
    engine_ns += now_ns() - entered - nested_in_native;
    run_post_hooks(*record, self, function, block);
    nested_ns = outer_nested + (now_ns() - start);
}

void World::process_event(UObject* self, UFunction* function, void* params) {
    impl_->run_function(self, function, params, "ProcessEvent");
}

void World::call_from_game(UObject* self, UFunction* function, void* params) {
    impl_->run_function(self, function, params, "game call");
}

void World::set_fault_observer(std::function<void(UFunction*, const std::byte*)> observer) {
    impl_->fault_observer = std::move(observer);
}

void World::set_call_observer(std::function<void(const CallSeen&)> observer) {
    impl_->call_observer = std::move(observer);
}

const std::vector<ParamField>* World::parameter_fields(const UFunction* function) const {
    const FunctionRecord* record = impl_->function_record(function);
    return record != nullptr ? &record->params : nullptr;
}

void World::set_fault(UFunction* function, FaultKind kind) {
    if (FunctionRecord* record = impl_->function_record(function)) {
        record->fault = kind;
    } else {
        violation(fmt::format("set_fault: {} is not a function of this world", hex_address(function)));
    }
}

void World::change_parameters(UFunction* function, std::string what) {
    if (FunctionRecord* record = impl_->function_record(function)) {
        record->changed_parameters = std::move(what);
    } else {
        violation(
            fmt::format("change_parameters: {} is not a function of this world", hex_address(function)));
    }
}

std::uint64_t World::call_count(const UFunction* function) const {
    const FunctionRecord* record = impl_->function_record(function);
    return record != nullptr ? record->calls : 0;
}

std::uint64_t World::native_nanoseconds() const {
    return impl_->native_ns;
}

std::uint64_t World::engine_call_nanoseconds() const {
    return impl_->engine_ns;
}

std::int32_t World::add_post_hook(UFunction* function, RC::Unreal::UnrealScriptFunctionCallable callable,
                                  void* custom_data) {
    FunctionRecord* record = impl_->function_record(function);
    if (record == nullptr) {
        violation(fmt::format("RegisterPostHook: {} is not a function of this world", hex_address(function)));
        return 0;
    }
    const std::int32_t id = impl_->next_hook_id++;
    record->post_hooks.push_back(PostHook{id, std::move(callable), custom_data});
    return id;
}

void World::clear_post_hooks() {
    for (FunctionRecord& record : impl_->functions) {
        record.post_hooks.clear();
    }
}

void World::code_unloaded(const void* begin, const void* end) {
    impl_->unloaded_begin = reinterpret_cast<std::uintptr_t>(begin);
    impl_->unloaded_end = reinterpret_cast<std::uintptr_t>(end);
}

bool World::in_unloaded_code(const void* address) const {
    const auto at = reinterpret_cast<std::uintptr_t>(address);
    return at >= impl_->unloaded_begin && at < impl_->unloaded_end;
}

} // namespace Lanternwick::Sim
