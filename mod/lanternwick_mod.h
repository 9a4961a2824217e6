// The mod object: owns every piece of the mod's state, from start_mod to uninstall_mod. Its operations are
// defined in the folder of the subsystem they belong to; this header is where they meet.
#pragma once

#include "Mod/CppUserModBase.hpp"
#include "Unreal/FWeakObjectPtr.hpp"
#include "Unreal/Hooks/Hooks.hpp"
#include "Unreal/NameTypes.hpp"
#include "Unreal/UClass.hpp"
#include "Unreal/UFunction.hpp"
#include "Unreal/UObject.hpp"
#include "classify/contents.h"
#include "game/layouts.h"
#include "highlight/outline_parameter_names.h"
#include "host/engine_array.h"
#include "host/fault_log.h"
#include "mod/answer_cache.h"
#include "mod/object_set.h"
#include "mod/types.h"
#include "settings/settings_text.h"

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace Lanternwick {

using RC::Unreal::FName;
using RC::Unreal::FWeakObjectPtr;
using RC::Unreal::UClass;
using RC::Unreal::UFunction;
using RC::Unreal::UObject;

inline constexpr int kUnlootableClassCount = 7;

class LanternwickMod final : public RC::CppUserModBase {
public:
    LanternwickMod();
    ~LanternwickMod() override;
    LanternwickMod(const LanternwickMod&) = delete;
    LanternwickMod& operator=(const LanternwickMod&) = delete;

    // mod/
    void on_unreal_init() override;
    void on_tick();
    // Whether highlighting is on now: in hold mode (with a hotkey) while the key is held, otherwise the
    // switch highlight_enabled.
    bool highlighting_on() const;

    // host/
    void resolve_symbols();
    std::int32_t resolve_unlootable_classes();
    bool core_symbols_present() const;

    // settings/
    void load_settings();
    // Logs the lines of the last load that tell what the file got wrong (none for a clean file).
    void report_settings_notes();
    bool settings_changed() const;
    void save_toggle_state(bool enabled);

    // player/
    void find_player();
    void update_player_state();
    UObject* query_view_target(bool& is_player);

    // classify/
    const ClassTraits& class_traits(UClass* cls);
    // Draws on queries_spent (the pass's query_budget, or the report's own) for a fresh game query.
    LootCount count_character_loot(UObject* character, std::int32_t& queries_spent);
    LootCount count_container_items(UObject* actor, bool use_cache);
    bool is_junk_weapon(UObject* item);
    bool is_trophy_class(UClass* cls);
    bool query_ownership(UObject* object, bool is_item);
    bool query_ownership_cached(UObject* object, bool is_item);

    // highlight/
    // The actors of the class within radius of the location (the pass's `range`, or the report's own).
    EngineArray<UObject*> find_nearby(const Location& location, UClass* cls, float radius);
    OutlineCallResult add_outline(UObject* target, std::uint8_t stencil);
    OutlineCallResult remove_outline(UObject* target);
    void remove_all_outlines();
    // Forgets every record and side set without a game call: their outlines went with the outline subsystem.
    void drop_outline_records();
    // The record of the mod's outline on this very target (not on an earlier object at its address), or null.
    const OutlineRecord* outline_record(const UObject* target) const;
    void run_highlight_pass();
    void apply_outline_parameters();
    const OutlineParameterNames& outline_parameter_names();
    UObject* find_stencil_collection();
    UObject* world_context();
    void set_collection_colour(UObject* context, UObject* collection, FName parameter,
                               const LinearColour& colour);
    void on_sensor_update(RC::Unreal::UnrealScriptFunctionCallableContext& context, void* custom_data);
    bool is_forbidden_target(UObject* object);

    // diag/
    void dump_diagnostics();
    void dump_character_items(UObject* character);
    void dump_container_items(UObject* module);

    // State, in the order the mod has always declared it. Public: each subsystem's logic reads and writes it.
    float range = 500.0f;
    bool filter_empty_loot = true;
    bool highlight_enabled = true;
    std::uint32_t toggle_key = 0x70; // F1; 0 = no hotkey
    std::uint32_t dump_key = 0x79;   // F10; 0 = no report key
    HotkeyMode hotkey_mode = HotkeyMode::Toggle;
    bool hotkey_was_down = false;
    bool dump_key_was_down = false;
    std::int32_t highlight_start_tick = 0;
    std::int32_t query_budget = 0;
    bool start_applied = false;
    bool highlight_items = true;
    bool highlight_containers = true;
    bool highlight_corpses = true;
    bool highlight_pouches = true;
    bool highlight_ore_veins = true;
    bool highlight_forbidden = false;
    bool highlight_defeated = true;
    bool highlight_trophies = true;
    bool highlight_furniture = true;
    bool apply_stencil_colors = false;
    LinearColour colour_default{1.0f, 1.0f, 1.0f, 1.0f};
    LinearColour colour_forbidden{1.0f, 0.5f, 0.0f, 1.0f};
    FWeakObjectPtr outline_subsystem;
    FWeakObjectPtr player;
    FWeakObjectPtr player_sensor;
    UFunction* add_outline_fn = nullptr;
    UFunction* remove_outline_fn = nullptr;
    UFunction* sensor_update_fn = nullptr;
    bool sensor_hook_installed = false;
    UFunction* get_controller_fn = nullptr;
    UFunction* get_view_target_fn = nullptr;
    UFunction* get_location_fn = nullptr;
    UClass* actor_class = nullptr;
    UClass* interactive_class = nullptr;
    UClass* character_class = nullptr;
    UFunction* is_dead_fn = nullptr;
    UFunction* is_defeated_fn = nullptr;
    UFunction* get_inventory_fn = nullptr;
    UFunction* get_items_fn = nullptr;
    UFunction* get_item_type_fn = nullptr;
    UClass* container_module_class = nullptr;
    UClass* pouch_class = nullptr;
    UClass* item_visual_class = nullptr;
    UFunction* own_item_fn = nullptr;
    UFunction* own_object_fn = nullptr;
    FWeakObjectPtr ownership_subsystem;
    UFunction* set_scalar_fn = nullptr;
    UFunction* set_vector_fn = nullptr;
    UObject* material_library_cdo = nullptr;
    UFunction* get_container_module_fn = nullptr;
    UObject* data_module_library_cdo = nullptr;
    FWeakObjectPtr stencil_collection;
    std::array<UClass*, kUnlootableClassCount> unlootable_classes{};
    std::int32_t unlootable_resolved = 0;
    std::unordered_map<ObjectAddress, OutlineRecord> outlined_actors;
    // The outline subsystem instance that holds the outlines of `outlined_actors` and the side sets.
    FWeakObjectPtr outlines_placed_in;
    std::vector<RC::Unreal::Hook::GlobalCallbackId> callback_ids;
    TickStamp tick_count = 0; // compared as signed
    std::unordered_map<const UClass*, ClassTraits> class_traits_cache;
    std::unordered_map<const UClass*, bool> junk_weapon_cache;
    std::unordered_map<const UClass*, bool> trophy_class_cache;
    AnswerCache<bool> dead_cache; // dead, or defeated while highlight_defeated is on
    // Keyed by ownership_key: the object's address and the relation asked, since the two relations are
    // separate questions with separate answers and faults.
    AnswerCache<bool> ownership_cache; // forbidden
    std::unordered_map<ObjectAddress, FWeakObjectPtr> ownership_blacklist;
    AnswerCache<LootCount> character_loot_cache;
    AnswerCache<LootCount> container_loot_cache;
    std::unordered_map<std::string, float> key_values;
    std::vector<std::wstring> settings_notes;
    std::int64_t loaded_write_time = 0;
    FWeakObjectPtr params_applied_for; // the outline subsystem instance; null: push again
    bool suspended = false;
    ObjectSet ore_shown;
    ObjectSet ore_hidden;
    ObjectSet sensor_ore_seen;
    ObjectSet readd_requests;
    ObjectSet corpses_shown;
    ObjectSet furniture_hidden;
    ObjectSet gathered_last_pass;
    FWeakObjectPtr nearby_actors_subsystem;
    UFunction* find_in_radius_fn = nullptr;
    UFunction* track_class_fn = nullptr;
    UFunction* is_tracking_fn = nullptr;
    bool tracking_registered = false;
    bool symbols_warning_shown = false;

    // Where settings.ini lies: beside this library, worked out when the mod object starts.
    std::wstring settings_path;
    // Looked up at their first use.
    std::optional<OutlineParameterNames> parameter_names;
    // The guard's faults and reports for this mod object alone; its entry points report into it.
    FaultLog fault_log;

    // What update_player_state remembers between calls: whether a view-target line was logged, and the
    // view target's class at the last logged change.
    bool view_target_logged = false;
    const UClass* last_view_class = nullptr;

private:
    void register_hooks();
    void ensure_sensor_hook();

    // Shared with the sensor post-hook, which the host never detaches: cleared by the destructor so that a
    // hook call after uninstall reaches nothing.
    std::shared_ptr<LanternwickMod*> hook_anchor_;
};

} // namespace Lanternwick
