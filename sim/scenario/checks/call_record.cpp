/*
 * Listens to the world's call reports and sorts them by function into small tables that the
 * checkers query later. The functions are looked up once at construction, and seen compares each
 * report against those pointers. Entries are stamped with the tick last given to set_tick, so it
 * has to be set before that tick's calls arrive.
 */
#include "sim/scenario/checks/call_record.h"

#include "sim/scenario/checks/rule_names.h"

#include <cstring>

namespace Lanternwick::Sim {

namespace {

using namespace RuleNames;

// Enough for the passes the checkers look back on.
constexpr std::size_t kSearchesKept = 16;
constexpr std::int32_t kLargestArray = 1 << 20;

// Copies the bytes out because a parameter block is raw memory, with no promise that the offset
// suits T's alignment.
template <typename T>
T field(const std::byte* block, std::size_t offset) {
    T value{};
    std::memcpy(&value, block + offset, sizeof(T));
    return value;
}

} // namespace

CallRecord::CallRecord(Game& game)
    : game_(game), own_item_(game.function(kOwnItem)), own_object_(game.function(kOwnObject)),
      is_dead_(game.function(kIsDead)), get_inventory_(game.function(kGetInventory)),
      find_in_radius_(game.function(kFindInRadius)), get_location_(game.function(kGetLocation)) {
    // The observer captures this, so the record must stay at one address while it is registered,
    // and the destructor has to clear the observer.
    game_.world().set_call_observer([this](const World::CallSeen& call) { seen(call); });
}

CallRecord::~CallRecord() {
    game_.world().set_call_observer({});
}

std::optional<std::size_t> CallRecord::offset_of(const UFunction* function, const char* name) const {
    if (const std::vector<ParamField>* fields = game_.world().parameter_fields(function)) {
        for (const ParamField& param : *fields) {
            if (std::strcmp(param.name, name) == 0) {
                return param.offset;
            }
        }
    }
    return std::nullopt;
}

void CallRecord::seen(const World::CallSeen& call) {
    if (call.function == own_item_ || call.function == own_object_) {
        if (const auto at = offset_of(call.function, "Object")) {
            // The first question about an object creates its entry. A fault and an answer keep
            // separate ticks, so neither erases the other.
            Asked& asked = ownership_[field<const UObject*>(call.block, *at)];
            (call.faulted ? asked.faulted : asked.answered) = tick_;
        }
    } else if (call.function == is_dead_ || call.function == get_inventory_) {
        // Faulted calls count here too, since what matters is that the question was asked.
        ++character_questions_[tick_];
        (call.function == is_dead_ ? asked_dead_ : asked_inventory_).insert(call.self);
    } else if (call.function == get_location_) {
        location_reads_.insert(tick_);
    } else if (call.function == find_in_radius_ && !call.faulted) {
        const auto cls = offset_of(call.function, "ActorClass");
        const auto radius = offset_of(call.function, "Radius");
        const auto found = offset_of(call.function, "ReturnValue");
        if (!cls || !radius || !found) {
            return;
        }
        Search search{tick_, field<const UClass*>(call.block, *cls), field<float>(call.block, *radius), {}};
        const auto* data = field<const UObject* const*>(call.block, *found);
        // The element count sits 8 bytes after the array's data pointer.
        const auto count = field<std::int32_t>(call.block, *found + 8);
        // A null array or a count outside 1 to kLargestArray - 1 is not walked, but the search is
        // still recorded, with nothing found.
        for (std::int32_t i = 0; data != nullptr && count > 0 && count < kLargestArray && i < count; ++i) {
            search.found.insert(data[i]);
        }
        searches_.push_back(std::move(search));
        if (searches_.size() > kSearchesKept) {
            searches_.pop_front();
        }
    }
}

// With since 30, a fault at 40 and an answer at 35 give true, and an answer at 41 gives false. An
// answer in the fault's own tick does not clear it.
bool CallRecord::ownership_faulted(const UObject* object, std::uint64_t since) const {
    const auto found = ownership_.find(object);
    return found != ownership_.end() && found->second.faulted && *found->second.faulted >= since &&
           (!found->second.answered || *found->second.answered <= *found->second.faulted);
}

int CallRecord::character_questions(std::uint64_t from, std::uint64_t to) const {
    int count = 0;
    for (auto at = character_questions_.lower_bound(from); at != character_questions_.end() && at->first < to;
         ++at) {
        count += at->second;
    }
    return count;
}

// The pointers refer into searches_, so each is good only until its search is dropped from the
// front.
std::vector<const CallRecord::Search*> CallRecord::searches_since(std::uint64_t tick) const {
    std::vector<const Search*> out;
    for (const Search& search : searches_) {
        if (search.tick >= tick) {
            out.push_back(&search);
        }
    }
    return out;
}

} // namespace Lanternwick::Sim
