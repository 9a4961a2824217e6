// The nearby-actors subsystem: each instance tracks the classes it was asked to track, and answers a search
// around a location with the tracked actors of the wanted class within the radius, in an engine array that
// belongs to the caller.
#include "sim/game_model/native_frame.h"

#include <algorithm>
#include <stdexcept>

namespace Lanternwick::Sim {

using namespace GameLayout;

namespace {

struct ClassParms {
    UClass* ActorClass;
};

// ReturnValue sits at offset 8, right after the pointer, and the padding rounds the block up to 16
// bytes.
struct IsTrackingParms {
    UClass* ActorClass;
    bool ReturnValue;
    std::uint8_t Padding[7];
};
static_assert(sizeof(IsTrackingParms) == 16);

// Data, Num and Max together are the returned array's header, 16 bytes from offset 40. Flags fills
// the four bytes between Radius and Data, and the search does not read it.
struct FindInRadiusParms {
    UClass* ActorClass;
    Vec3 Location;
    float Radius;
    std::uint32_t Flags;
    UObject** Data;
    std::int32_t Num;
    std::int32_t Max;
};
static_assert(sizeof(FindInRadiusParms) == 56);
static_assert(offsetof(FindInRadiusParms, Radius) == 32 && offsetof(FindInRadiusParms, Data) == 40);

constexpr std::wstring_view kSubsystem = L"/Script/G1R.NearbyActorsSubsystem";

// A class handed over must be a live class object of this game.
template <typename Parms>
bool class_ok(Game::Impl& game, NativeFrame<Parms>& frame, const UClass* cls) {
    if (!frame.object(cls, "ActorClass")) {
        return false;
    }
    // Compares addresses only, so a live object that is not a class is caught without being read
    // as one.
    for (const auto& [path, defined] : game.classes) {
        if (defined == cls) {
            return true;
        }
    }
    frame.violation("ActorClass is not a class");
    return false;
}

// Compares squares, which avoids a root and counts the edge as inside: an offset of (3, 4, 0) with
// radius 5 gives 25 <= 25. The sign of the radius is lost in squaring, so the caller has to rule
// out negative ones.
bool within(const Vec3& a, const Vec3& b, double radius) {
    const double dx = a.x - b.x;
    const double dy = a.y - b.y;
    const double dz = a.z - b.z;
    return dx * dx + dy * dy + dz * dz <= radius * radius;
}

void find_in_radius(Game::Impl& game, Call& call) {
    NativeFrame<FindInRadiusParms> frame(call, game);
    // The 16 bytes cover Data, Num and Max. A breach is recorded, but the search still runs.
    frame.zeroed(&frame.parms.Data, 16, "ReturnValue");
    if (!class_ok(game, frame, frame.parms.ActorClass)) {
        return;
    }
    if (game.throwing_searches.contains(frame.parms.ActorClass)) {
        throw std::runtime_error("FindActorsOfClassInRadius threw");
    }
    // An instance that has tracked nothing gets an empty list here, and the search then finds
    // nothing.
    const std::vector<UClass*>& tracked = game.tracking[call.self];
    std::vector<UObject*> found;
    // Negative and NaN radii both fail this test and give an empty result.
    if (frame.parms.Radius >= 0.0f) {
        for (UObject* actor : game.actor_order) {
            // Liveness comes first because is_a needs a live object. The actor must be of the
            // wanted class and also of some tracked class, subclasses included: with only a
            // subclass tracked, a search for its base returns just the subclass's actors.
            if (!call.world.is_alive(actor) || !game.is_a(actor, frame.parms.ActorClass) ||
                std::none_of(tracked.begin(), tracked.end(),
                             [&](UClass* cls) { return game.is_a(actor, cls); })) {
                continue;
            }
            if (within(call.world.read<Vec3>(actor, kActorLocation), frame.parms.Location,
                       frame.parms.Radius)) {
                found.push_back(actor);
            }
        }
    }
    // The header goes back as it came in, so a zeroed one reads as null data with no elements.
    if (found.empty() && !game.options.allocate_empty_arrays) {
        return;
    }
    // At least one slot, so an allocated empty result has real data with Num 0 and Max 1.
    const std::size_t capacity = std::max<std::size_t>(found.size(), 1);
    // The block comes from the engine's allocator because the caller takes it over and has to
    // release it there.
    auto* data = static_cast<UObject**>(call.world.engine_alloc(capacity * sizeof(UObject*)));
    std::copy(found.begin(), found.end(), data);
    frame.parms.Data = data;
    frame.parms.Num = static_cast<std::int32_t>(found.size());
    frame.parms.Max = static_cast<std::int32_t>(capacity);
    // A malformed array, as corrupt game memory would hand one out.
    switch (game.options.search_array_fault) {
    case SensorArrayFault::None:
        break;
    case SensorArrayFault::CountAboveCapacity:
        // Three found actors give Max 3 and Num 103.
        frame.parms.Num = frame.parms.Max + 100;
        break;
    case SensorArrayFault::NegativeCount:
        frame.parms.Num = -1;
        break;
    case SensorArrayFault::ImplausibleData:
        // Freed before Data is overwritten, since the caller never learns the block's address.
        call.world.engine_free(data);
        frame.parms.Data = reinterpret_cast<UObject**>(std::uintptr_t{0x1234});
        break;
    }
}

} // namespace

void define_nearby_actors_functions(Game::Impl& game) {
    game.define_function(kSubsystem,
                         {L"TrackActorsOfClass", sizeof(ClassParms), sizeof(ClassParms), [&game](Call& call) {
                              NativeFrame<ClassParms> frame(call, game);
                              if (!class_ok(game, frame, frame.parms.ActorClass)) {
                                  return;
                              }
                              auto& tracked = game.tracking[call.self];
                              // Tracking a class again changes nothing, so the list holds no
                              // duplicates.
                              if (std::find(tracked.begin(), tracked.end(), frame.parms.ActorClass) ==
                                  tracked.end()) {
                                  tracked.push_back(frame.parms.ActorClass);
                              }
                          }});
    game.define_function(kSubsystem,
                         {L"IsTrackingActorClass", sizeof(IsTrackingParms), 8, [&game](Call& call) {
                              NativeFrame<IsTrackingParms> frame(call, game);
                              frame.zeroed(&frame.parms.ReturnValue, 1, "ReturnValue");
                              if (!class_ok(game, frame, frame.parms.ActorClass)) {
                                  return;
                              }
                              const auto& tracked = game.tracking[call.self];
                              // Matches the exact class, unlike the search: with only a base class
                              // tracked, this answers false for its subclass although a search
                              // would return the subclass's actors.
                              frame.parms.ReturnValue = std::find(tracked.begin(), tracked.end(),
                                                                  frame.parms.ActorClass) != tracked.end();
                          }});
    // 40 is the offset of Data, where the inputs end and the result begins.
    game.define_function(kSubsystem, {L"FindActorsOfClassInRadius", sizeof(FindInRadiusParms), 40,
                                      [&game](Call& call) { find_in_radius(game, call); }});

    using Type = ParamField::Type;
    const std::wstring path(kSubsystem);
    game.describe(path + L":TrackActorsOfClass", {{"ActorClass", 0, Type::Class}});
    game.describe(path + L":IsTrackingActorClass",
                  {{"ActorClass", 0, Type::Class},
                   {"ReturnValue", offsetof(IsTrackingParms, ReturnValue), Type::Bool, true}});
    // ReturnValue is described once, at Data, as a whole array; Flags is left out of the trace.
    game.describe(path + L":FindActorsOfClassInRadius",
                  {{"ActorClass", 0, Type::Class},
                   {"Location", offsetof(FindInRadiusParms, Location), Type::Vector},
                   {"Radius", offsetof(FindInRadiusParms, Radius), Type::Float},
                   {"ReturnValue", offsetof(FindInRadiusParms, Data), Type::ObjectArray, true}});
}

} // namespace Lanternwick::Sim
