// The game's interaction sensor: it reports the outline targets of the interactive objects around the player
// (and, if the scenario says so, of dead characters) with the action object, and calls
// OnActorsInSensorUpdate itself, after which the engine runs that function's post-hooks.
#include "sim/game_model/game_impl.h"

#include <algorithm>
#include <limits>

namespace Lanternwick::Sim {

using namespace GameLayout;

namespace {

// The game's own block for OnActorsInSensorUpdate: the reported array, then the action object.
struct SensorBlock {
    UObject** Data;
    std::int32_t Num;
    std::int32_t Max;
    UObject* ActionObject;
};
static_assert(sizeof(SensorBlock) == 24);

double distance_squared(const Vec3& a, const Vec3& b) {
    const double dx = a.x - b.x;
    const double dy = a.y - b.y;
    const double dz = a.z - b.z;
    return dx * dx + dy * dy + dz * dz;
}

// An address nothing is mapped at, below every plausible object address.
UObject** const kImplausibleData = reinterpret_cast<UObject**>(std::uintptr_t{0x18});

// The reported array as a scenario's fault leaves it.
void malform(SensorBlock& block, SensorArrayFault fault, std::int32_t count) {
    switch (fault) {
    case SensorArrayFault::None:
        break;
    case SensorArrayFault::CountAboveCapacity:
        block.Num = count + 1;
        break;
    case SensorArrayFault::NegativeCount:
        block.Num = -1;
        break;
    case SensorArrayFault::ImplausibleData:
        block.Data = kImplausibleData;
        block.Num = std::max(count, 1);
        block.Max = block.Num;
        break;
    }
}

} // namespace

// The outline targets the sensor reports into sensor_buffer: interactive objects within its radius (and
// dead characters, if the scenario says so). Returns the nearest interactive object within the action
// radius, or null.
UObject* Game::Impl::gather_sensor_report(const Vec3& at) {
    const double sensor_range = options.sensor_radius * options.sensor_radius;
    double nearest_distance = options.action_radius * options.action_radius;
    UObject* nearest = nullptr;
    sensor_buffer.clear();
    for (UObject* actor : actor_order) {
        const ActorRecord* rec = record(actor);
        if (actor == player || rec == nullptr || !world.is_alive(actor) || rec->target == nullptr ||
            !world.is_alive(rec->target)) {
            continue;
        }
        const double distance = distance_squared(at, world.read<Vec3>(actor, kActorLocation));
        if (distance > sensor_range) {
            continue;
        }
        if (rec->kind == ActorRecord::Kind::Interactive &&
            is_a(actor, L"/Script/G1R.InteractiveObjectActor")) {
            sensor_buffer.push_back(rec->target);
            if (distance <= nearest_distance) {
                nearest_distance = distance;
                nearest = actor;
            }
        } else if (rec->kind == ActorRecord::Kind::Character && options.sensor_reports_dead_characters &&
                   world.read<LifeState>(actor, kLifeState) == LifeState::Dead) {
            sensor_buffer.push_back(rec->target);
        }
    }
    return nearest;
}

void Game::Impl::run_sensor() {
    UObject* subsystem = current(Subsystem::Outline);
    auto function = functions.find(L"/Script/G1R.OutlineSubsystem:OnActorsInSensorUpdate");
    if (player == nullptr || !world.is_alive(player) || subsystem == nullptr || function == functions.end()) {
        return;
    }
    UObject* nearest = gather_sensor_report(world.read<Vec3>(player, kActorLocation));
    UObject* focus = focus_override.value_or(nearest);
    if (sensor != nullptr && world.is_alive(sensor)) {
        world.write(sensor, kSensorFocus, focus);
    }
    UObject* action = nullptr;
    if (action_override) {
        action = *action_override;
    } else if (const ActorRecord* focused = nearest != nullptr ? record(nearest) : nullptr) {
        action = focused->target;
    }

    if (sensor_buffer.size() > sensor_capacity) {
        sensor_capacity = std::max<std::size_t>(sensor_buffer.size(), 2 * sensor_capacity);
        sensor_array =
            reinterpret_cast<UObject**>(world.alloc_game_memory(sensor_capacity * sizeof(UObject*)));
    }
    std::copy(sensor_buffer.begin(), sensor_buffer.end(), sensor_array);
    const auto count = static_cast<std::int32_t>(sensor_buffer.size());
    SensorBlock block{sensor_array, count, count, action};
    malform(block, options.sensor_array_fault, count);
    ++sensor_updates;
    in_sensor_update = true;
    world.call_from_game(subsystem, function->second, &block);
    in_sensor_update = false;
}

} // namespace Lanternwick::Sim
