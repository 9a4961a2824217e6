/*
 * Writes one diagnostic log line for each item that a walk over a character's inventory or a
 * container hands to its callback. The walks decide which items are reached and in what order; the
 * callbacks only look up names and verdicts and print them.
 */
#include "report/item_listings.h"

#include "DynamicOutput/Output.hpp"
#include "classify/classify.h"
#include "classify/container_walk.h"
#include "classify/inventory_walk.h"
#include "classify/unlootable.h"
#include "host/object_memory.h"
#include "report/class_name.h"

namespace Lanternwick {

using RC::Unreal::UObject;

void report_character_items(const Symbols& symbols, AnswerCaches& caches, UObject* character) {
    walk_inventory(symbols, character, [&](UObject* item) {
        // Both verdicts are cast to int so that they print as numbers. The junk-weapon test works
        // with the caller's caches.
        RC::Output::send(L"[LWK][DIAG]     item {} | cls {} | unlootable={} junkWeapon={}\n", item->GetName(),
                         class_name_or_unknown(item),
                         static_cast<int>(is_unlootable_item(symbols.unlootable_classes, item)),
                         static_cast<int>(is_junk_weapon(symbols, caches, item)));
    });
}

void report_container_items(UObject* module) {
    // An unusable module ends the listing before the walk, without a log line.
    if (!is_usable(module)) {
        return;
    }
    // A slot that cannot be read is left out; the other slots are still listed.
    walk_container(module, BadSlot::Skipped, [&](const StoredItem& entry) {
        RC::Output::send(L"[LWK][DIAG]     item {} x{} | slotType={} | cls {}\n", entry.item->GetName(),
                         entry.quantity, static_cast<unsigned>(slot_type(entry.slot)),
                         class_name_or_unknown(entry.item));
    });
}

} // namespace Lanternwick
