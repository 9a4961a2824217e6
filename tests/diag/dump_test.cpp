// The F10 report: its lines, byte for byte, and that it leaves the mod's state as it found it.
#include "host/guard.h"
#include "tests/highlight/outline_game.h"

#include <gtest/gtest.h>

#include <optional>

namespace Lanternwick {
namespace {

using Testing::ItemStack;
using Testing::OutlineGame;

// The lines the dump wrote.
std::vector<std::wstring> dump(OutlineGame& game) {
    // Remembers the length of the log first, so lines written while the game was set up or by
    // earlier passes stay out of the result.
    const std::size_t before = game.log().size();
    game.mod().dump_diagnostics();
    return {game.log().begin() + static_cast<std::ptrdiff_t>(before), game.log().end()};
}

// The 500u is the search radius and not a tick: the listing test below runs a pass, which advances
// the clock, and still expects this text. The swallow count is passed in because it is read from
// the fault log rather than assumed to be zero.
std::wstring header(std::uint32_t swallows) {
    return L"[LWK][DIAG] ===== dump @500u (suspended=0 playerValid=1 viewIsPlayer=1 viewTarget=? swallows=" +
           std::to_wstring(swallows) + L") =====\n";
}

// With nothing nearby both section counts are still written as 0, and the closing line still
// follows, so a reader can tell an empty report from one that was cut short.
TEST(Dump, EmptyNeighbourhoodStillGivesEveryFrameLine) {
    OutlineGame game;
    const std::uint32_t swallows = game.mod().fault_log.count();
    EXPECT_EQ(dump(game),
              (std::vector<std::wstring>{header(swallows), L"[LWK][DIAG] interactive: 0\n",
                                         L"[LWK][DIAG] characters: 0\n", L"[LWK][DIAG] ===== end =====\n"}));
}

// In each case the given line is the entire report: neither the header nor the closing line
// appears.
TEST(Dump, StopsEarlyWithoutPlayerOrLocation) {
    const struct {
        const char* name;
        void (*arrange)(OutlineGame&);
        const wchar_t* line;
    } cases[] = {
        {"no player", [](OutlineGame& g) { g.mod().player.Reset(); },
         L"[LWK][DIAG] no player / location fn\n"},
        {"no location function", [](OutlineGame& g) { g.mod().get_location_fn = nullptr; },
         L"[LWK][DIAG] no player / location fn\n"},
        {"location faults",
         [](OutlineGame& g) {
             // The function exists and the player is valid, so the dump gets as far as the call
             // and fails there, which has its own message.
             g.world().set_fault(g.mod().get_location_fn, Sim::FaultKind::AccessViolation);
         },
         L"[LWK][DIAG] location read failed\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new game per case, because each arrangement leaves the mod without something the other
        // cases need.
        OutlineGame game;
        c.arrange(game);
        std::vector<std::wstring> lines = dump(game);
        // A faulting location read is also reported by the guard.
        std::erase_if(lines, [](const std::wstring& line) { return line.starts_with(L"[LWK] guarded"); });
        EXPECT_EQ(lines, (std::vector<std::wstring>{c.line}));
    }
}

TEST(Dump, SearchesWithinFiveHundredUnitsAndRestoresTheRange) {
    OutlineGame game;
    // A range different from 500 makes both checks telling: the searches must not use it, and it
    // must be back afterwards.
    game.mod().range = 1234.0f;
    dump(game);
    // Two entries because the dump searches twice, once for interactive objects and once for
    // characters.
    EXPECT_EQ(game.search_radii, (std::vector<float>{500.0f, 500.0f}));
    EXPECT_EQ(game.mod().range, 1234.0f);
}

TEST(Dump, ListsObjectsCharactersAndWhatTheyHold) {
    OutlineGame game;
    // One stack of five. spawn_interactive_with builds its slot with type 3, which is where
    // slotType=3 in the expected line comes from.
    const std::vector<ItemStack> gold{{L"Gold", 5}};
    UObject* chest = game.spawn_interactive_with(L"BP_Chest_C", &gold);
    UObject* pouch = game.spawn_interactive(L"PouchActor");
    game.nearby_objects = {chest};
    game.pass(); // the chest is outlined, the pouch is not

    UObject* corpse = game.spawn_dead_character();
    game.give_inventory(corpse, {L"Sword"});
    // The corpse holds things in two places: the Sword in its inventory and the Ore in a container
    // module of slot type 7. The report lists both, in that order and in two different line
    // formats.
    game.character_modules[corpse] = game.build_container_module({{L"Ore", 2}}, 7);
    UObject* living = game.spawn_character(0);
    game.give_inventory(living, {L"Apple"});
    game.nearby_objects = {chest, pouch};
    // The player is part of the search result, so the characters line says 3, but no CHR line is
    // expected for it.
    game.nearby_characters = {game.player, corpse, living};
    game.mod().query_budget = 32; // the dump starts its own budget

    // Spawned names carry a running number, so they are looked up rather than written out here.
    const auto name = [&](UObject* object) { return game.world().object_name(object); };
    const std::uint32_t swallows = game.mod().fault_log.count();
    // The living character's Apple shows up as count=1 but gets no item line, unlike the corpse's
    // Sword. Every item reads ItMi_Gold_C because the game model spawns all items from one class.
    const std::vector<std::wstring> expected{
        header(swallows),
        L"[LWK][DIAG] interactive: 2\n",
        L"[LWK][DIAG] INT " + name(chest) + L" | BP_Chest_C | kind=container count=1 forbidden=0 stencil=1\n",
        L"[LWK][DIAG]     item Gold x5 | slotType=3 | cls ItMi_Gold_C\n",
        L"[LWK][DIAG] INT " + name(pouch) + L" | PouchActor | kind=pouch count=-1 forbidden=0 stencil=-1\n",
        L"[LWK][DIAG] characters: 3\n",
        L"[LWK][DIAG] CHR " + name(corpse) + L" | GothicCharacter | dead=1 defeated=0 count=1 stencil=-1\n",
        L"[LWK][DIAG]     item Sword | cls ItMi_Gold_C | unlootable=0 junkWeapon=0\n",
        L"[LWK][DIAG]     item Ore x2 | slotType=7 | cls ItMi_Gold_C\n",
        L"[LWK][DIAG] CHR " + name(living) + L" | GothicCharacter | dead=0 defeated=0 count=1 stencil=-1\n",
        L"[LWK][DIAG] ===== end =====\n",
    };
    EXPECT_EQ(dump(game), expected);
    // The chest's record from the earlier pass is still the sole one: reporting on the pouch and
    // the characters outlines nothing.
    EXPECT_EQ(game.mod().outlined_actors.size(), 1u);
}

// Listings whose counts are out of bounds are skipped whole.
TEST(Dump, ListingsOutOfBoundsAreSkipped) {
    // The first case yields two item lines, Sword and Ore. Each other case spoils one count, and
    // exactly the listing it belongs to disappears while the other one stays.
    const struct {
        const char* name;
        std::optional<std::int32_t> inventory_count;
        std::int32_t slot_count;
        std::int32_t entry_count;
        std::size_t item_lines;
    } cases[] = {
        {"within bounds", std::nullopt, 1, 1, 2},
        {"inventory of 4097", 4097, 1, 1, 1},
        {"65 slots", std::nullopt, 65, 1, 1},
        {"257 entries in a slot", std::nullopt, 1, 257, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        OutlineGame game;
        UObject* corpse = game.spawn_dead_character();
        game.give_inventory(corpse, {L"Sword"});
        UObject* module = game.build_container_module({{L"Ore", 1}}, 0);
        // These are the offsets build_container_module fills in: the slot pointer at 0x168 and the
        // slot count at 0x170 of the module, and the entry count at 0x50 of the slot.
        auto* slot = game.world().read<std::byte*>(module, 0x168);
        // Only the number changes, not the memory behind it. Following a count of 257 or 65 would
        // run far past the blocks that were allocated for one stack and one slot.
        game.world().write(slot, 0x50, c.entry_count);
        game.world().write(module, 0x170, c.slot_count);
        game.character_modules[corpse] = module;
        if (c.inventory_count) {
            // The override is keyed by the inventory component, since that is the object GetItems
            // is called on, and not by the corpse.
            game.reported_item_counts[game.inventories[corpse]] = *c.inventory_count;
        }
        game.nearby_characters = {corpse};
        std::size_t item_lines = 0;
        for (const std::wstring& line : dump(game)) {
            // The four spaces before "item" belong to the prefix and keep the header, section and
            // CHR lines out of the count.
            item_lines += line.starts_with(L"[LWK][DIAG]     item") ? 1 : 0;
        }
        EXPECT_EQ(item_lines, c.item_lines);
    }
}

} // namespace
} // namespace Lanternwick
