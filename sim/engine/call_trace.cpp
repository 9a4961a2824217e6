// The trace of every call the host passes into the game: how objects, parameters and the object array's
// answers read in it. Only formats while a sink is set.
#include "sim/engine/world_impl.h"

#include <fmt/format.h>

namespace Lanternwick::Sim {

namespace {

// A test of the number alone: it turns down the lowest 64 KiB, addresses above 47 bits and
// pointers not aligned to 8. Passing it does not show that the memory can be read.
bool plausible(const void* data) {
    const auto address = reinterpret_cast<std::uintptr_t>(data);
    return address >= 0x10000 && address <= 0x7FFFFFFFFFFF && address % 8 == 0;
}

// Elements listed in full up to this many; the rest are counted.
constexpr std::int32_t kListedElements = 8;

} // namespace

// An empty sink switches the trace off. The label function may be empty too; objects then go by
// the names in their blocks.
void World::set_call_trace(std::function<void(const std::string&)> sink,
                           std::function<std::string(const void*)> label) {
    impl_->call_sink = std::move(sink);
    impl_->call_label = std::move(label);
    // Forgets an index read noted under the previous sink, which would otherwise put a liveness
    // remark on the first lookup of the new trace.
    impl_->index_read_from = nullptr;
    // tracing_calls_ sums up sink and pause in one flag. Both setters must work it out the same
    // way, so that a pause outlasts a change of sink and the end of a pause does not start a trace
    // without one.
    tracing_calls_ = impl_->call_sink && !impl_->call_trace_paused;
}

void World::set_call_trace_paused(bool paused) {
    impl_->call_trace_paused = paused;
    tracing_calls_ = impl_->call_sink && !paused;
}

// Looks at the sink but not at the pause, which only tracing_calls_ reflects.
void World::trace_call(const std::string& line) {
    if (impl_->call_sink) {
        impl_->call_sink(line);
    }
}

// Only strict memory mode makes a destroyed object unreadable; in other modes the answer is false
// even for one that was destroyed.
bool World::unreadable(const void* object) const {
    return impl_->options.memory == MemoryMode::Strict && was_destroyed(object);
}

// Looks for a name in order: the label function's, then the block's own name with the outer
// object's label in front, then "(not an object)" for an address that has no block. Everything but
// null ends in its address, which tells apart objects of the same name.
std::string World::describe_object(const void* object) const {
    if (object == nullptr) {
        return "null";
    }
    const ObjectBlock* block = impl_->block_of(object);
    const auto label_of = [this](const void* of) { return impl_->call_label ? impl_->call_label(of) : ""; };
    std::string label = label_of(object);
    if (label.empty() && block == nullptr) {
        label = "(not an object)";
    } else if (label.empty()) {
        // A part of a named object is named after it: "chest's OutlineMesh".
        const std::string outer = block->outer != nullptr ? label_of(block->outer) : "";
        label = (outer.empty() ? "" : outer + "'s ") + narrow(block->name);
    }
    // The block still answers for a destroyed object, so the trace can name it and mark it.
    if (block != nullptr && !block->live) {
        label += " (destroyed)";
    }
    return label + " " + hex_address(object);
}

// Replaces any fields described before. A function without a record is passed over silently.
void World::describe_parameters(UFunction* function, std::vector<ParamField> fields) {
    if (FunctionRecord* record = impl_->function_record(function)) {
        record->params = std::move(fields);
    }
}

// An engine array parameter: its count and its first elements, or why it cannot be walked.
std::string World::Impl::array_text(const std::byte* at, std::size_t stride) const {
    // The header read here is the data pointer at offset 0, the count at 8 and the capacity at 12.
    const auto* data = world.read<const std::byte*>(at, 0);
    const auto count = world.read<std::int32_t>(at, 8);
    const auto capacity = world.read<std::int32_t>(at, 12);
    // Has to pass before any element is read, since the loop follows the data pointer. An empty
    // array is accepted whatever its pointer holds, as nothing is read through it.
    if (count < 0 || count > capacity || (count > 0 && !plausible(data))) {
        return fmt::format("malformed array (data {}, count {}, capacity {})", hex_address(data), count,
                           capacity);
    }
    // The full count stands in front of the bracket: ten elements read as "10 [", the first eight,
    // then ", 2 more]".
    std::string value = fmt::format("{} [", count);
    for (std::int32_t i = 0; i < count && i < kListedElements; ++i) {
        // The stride may be larger than a pointer; what is read is the object pointer at the start
        // of each element.
        value += (i == 0 ? "" : ", ") +
                 world.describe_object(world.read<const void*>(data, static_cast<std::size_t>(i) * stride));
    }
    value += count > kListedElements ? fmt::format(", {} more]", count - kListedElements) : "]";
    return value;
}

// Gives either the inputs or the results of a call, as the flag says, in the form "name=value,
// name=value". With no matching field the text is empty.
std::string World::Impl::parameter_text(const FunctionRecord& record, const std::byte* block,
                                        bool results) const {
    std::string text;
    for (const ParamField& field : record.params) {
        // A field that starts at or beyond parms_size lies outside the parameter block and is left
        // out.
        if (field.result != results || field.offset >= record.desc.parms_size) {
            continue;
        }
        const std::byte* at = block + field.offset;
        std::string value;
        switch (field.type) {
        case ParamField::Type::Object:
            value = world.describe_object(world.read<const void*>(at, 0));
            break;
        case ParamField::Type::Class: {
            const auto* cls = world.read<const UObject*>(at, 0);
            value = cls == nullptr ? "null" : narrow(world.object_name(cls));
            break;
        }
        case ParamField::Type::Bool:
            value = world.read<std::uint8_t>(at, 0) != 0 ? "true" : "false";
            break;
        case ParamField::Type::Byte:
            value = std::to_string(world.read<std::uint8_t>(at, 0));
            break;
        case ParamField::Type::Int32:
            value = std::to_string(world.read<std::int32_t>(at, 0));
            break;
        case ParamField::Type::Float:
            value = fmt::format("{}", world.read<float>(at, 0));
            break;
        case ParamField::Type::Name:
            value = "\"" + narrow(World::name_text(world.read<FName>(at, 0))) + "\"";
            break;
        case ParamField::Type::Vector:
            // Vectors are three doubles, 8 bytes apart, whereas the colours below are four floats,
            // 4 bytes apart; mixing up the two types would print nonsense.
            value = fmt::format("({}, {}, {})", world.read<double>(at, 0), world.read<double>(at, 8),
                                world.read<double>(at, 16));
            break;
        case ParamField::Type::Colour:
            value = fmt::format("({}, {}, {}, {})", world.read<float>(at, 0), world.read<float>(at, 4),
                                world.read<float>(at, 8), world.read<float>(at, 12));
            break;
        case ParamField::Type::ObjectArray:
        case ParamField::Type::ItemArray:
            // Items are 16 bytes apart and plain object pointers 8, so the field's type has to
            // choose the stride.
            value = array_text(at, field.type == ParamField::Type::ItemArray ? 16 : 8);
            break;
        }
        text += (text.empty() ? "" : ", ") + std::string(field.name) + "=" + value;
    }
    return text;
}

// Remembers which object's internal index was just read, so that trace_index_lookup can tell that
// a lookup of that index is a check on this object. It reads through the pointer, so the object
// must be readable.
void World::note_index_read(const void* object) {
    impl_->index_read_from = object;
    impl_->index_read = read<std::int32_t>(object, Layout::kInternalIndex);
}

void World::trace_index_lookup(std::int32_t index, const ObjectItem* item) {
    std::string line;
    // Both parts must match: a lookup of some other index gets no liveness remark, even right
    // after a noted read.
    if (impl_->index_read_from != nullptr && impl_->index_read == index) {
        line = "liveness of " + describe_object(impl_->index_read_from) + ": ";
    }
    // Cleared whether it matched or not, so one noted read explains at most the next traced lookup
    // and never a later one that happens to use the same number.
    impl_->index_read_from = nullptr;
    line += fmt::format("IndexToObject {} -> ", index);
    // No item means that the index has no slot at all; an item with a null object is a slot that
    // exists but holds nothing.
    if (item == nullptr) {
        line += "no such slot";
    } else if (item->object == nullptr) {
        line += "empty slot";
    } else {
        // The object now in the slot is described afresh and may be another than the one whose
        // index was read; the two addresses in the line then differ, which shows that the slot was
        // reused.
        line += fmt::format("{}, serial {}{}", describe_object(item->object), item->serial_number,
                            (item->flags & Layout::kUnreachableFlag) != 0 ? ", unreachable" : "");
    }
    trace_call(line);
}

} // namespace Lanternwick::Sim
