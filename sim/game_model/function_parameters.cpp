// Every game function's parameters as the engine reflects them: one property per parameter in declared order,
// the return value last, each with its property class, offset, size and, for an object, the class it names.
// A later game build (Options::parameter_changes) moves, resizes, retypes or adds parameters; the function
// then takes a larger block where it needs one, and any call with a block laid out for the old parameters is
// a violation.
#include "sim/game_model/game_impl.h"

#include <algorithm>

namespace Lanternwick::Sim {

namespace {

// object_class stays null for a parameter that names no class, which includes an object parameter
// open to any object, such as WorldContextObject.
struct ParamRow {
    const wchar_t* name;
    const wchar_t* kind;
    std::int32_t offset;
    std::int32_t size;
    const wchar_t* object_class = nullptr; // full path
};

// The function text is the key looked up in game.functions, so it has to match the registered
// class path, colon and name exactly.
struct FunctionRows {
    const wchar_t* function;
    std::vector<ParamRow> params;
};

// The table is built at the first call and shared afterwards. Rows follow declared order, not
// memory order: GetItems lists Filter at 16 before ReturnValue at 0. Offsets can leave gaps for
// alignment: the last flag of AddOutline sits at byte 10, and its four-byte Priority starts at 12,
// not 11.
const std::vector<FunctionRows>& function_rows() {
    static const std::vector<FunctionRows> rows = {
        {L"/Script/Engine.Actor:K2_GetActorLocation", {{L"ReturnValue", L"StructProperty", 0, 24}}},
        {L"/Script/Engine.Pawn:GetController",
         {{L"ReturnValue", L"ObjectProperty", 0, 8, L"/Script/Engine.Controller"}}},
        {L"/Script/Engine.Controller:GetViewTarget",
         {{L"ReturnValue", L"ObjectProperty", 0, 8, L"/Script/Engine.Actor"}}},
        {L"/Script/G1R.GothicCharacter:IsDead", {{L"ReturnValue", L"BoolProperty", 0, 1}}},
        {L"/Script/G1R.GothicCharacter:IsDefeated", {{L"ReturnValue", L"BoolProperty", 0, 1}}},
        {L"/Script/G1R.GothicCharacter:GetInventory",
         {{L"ReturnValue", L"ObjectProperty", 0, 8, L"/Script/G1R.InventoryComponent"}}},
        {L"/Script/G1R.InventoryComponent:GetItems",
         {{L"Filter", L"StructProperty", 16, 64}, {L"ReturnValue", L"ArrayProperty", 0, 16}}},
        {L"/Script/G1R.ItemDefinition:GetItemType", {{L"ReturnValue", L"NameProperty", 0, 8}}},
        {L"/Script/G1R.DataModuleLibrary:GetContainerDataModule",
         {{L"Actor", L"ObjectProperty", 0, 8, L"/Script/Engine.Actor"},
          {L"ReturnValue", L"ObjectProperty", 8, 8, L"/Script/G1R.DataModule_Container"}}},
        {L"/Script/G1R.OwnershipSubsystem:GetOwnershipRelationOfItemInWorld",
         {{L"Identity", L"ObjectProperty", 0, 8, L"/Script/G1R.OwnershipIdentityComponent"},
          {L"Item", L"ObjectProperty", 8, 8, L"/Script/G1R.ItemVisualWorld"},
          {L"ReturnValue", L"ByteProperty", 16, 1}}},
        {L"/Script/G1R.OwnershipSubsystem:GetOwnershipRelationOfInteractiveObjectInWorld",
         {{L"Identity", L"ObjectProperty", 0, 8, L"/Script/G1R.OwnershipIdentityComponent"},
          {L"Object", L"ObjectProperty", 8, 8, L"/Script/Engine.Actor"},
          {L"ReturnValue", L"ByteProperty", 16, 1}}},
        {L"/Script/Engine.KismetMaterialLibrary:SetScalarParameterValue",
         {{L"WorldContextObject", L"ObjectProperty", 0, 8},
          {L"Collection", L"ObjectProperty", 8, 8, L"/Script/Engine.MaterialParameterCollection"},
          {L"ParameterName", L"NameProperty", 16, 8},
          {L"ParameterValue", L"FloatProperty", 24, 4}}},
        {L"/Script/Engine.KismetMaterialLibrary:SetVectorParameterValue",
         {{L"WorldContextObject", L"ObjectProperty", 0, 8},
          {L"Collection", L"ObjectProperty", 8, 8, L"/Script/Engine.MaterialParameterCollection"},
          {L"ParameterName", L"NameProperty", 16, 8},
          {L"ParameterValue", L"StructProperty", 24, 16}}},
        {L"/Script/G1R.NearbyActorsSubsystem:TrackActorsOfClass", {{L"ActorClass", L"ClassProperty", 0, 8}}},
        {L"/Script/G1R.NearbyActorsSubsystem:IsTrackingActorClass",
         {{L"ActorClass", L"ClassProperty", 0, 8}, {L"ReturnValue", L"BoolProperty", 8, 1}}},
        {L"/Script/G1R.NearbyActorsSubsystem:FindActorsOfClassInRadius",
         {{L"ActorClass", L"ClassProperty", 0, 8},
          {L"Location", L"StructProperty", 8, 24},
          {L"Radius", L"FloatProperty", 32, 4},
          {L"Flags", L"IntProperty", 36, 4},
          {L"ReturnValue", L"ArrayProperty", 40, 16}}},
        {L"/Script/G1R.OutlineSubsystem:AddOutline",
         {{L"Target", L"ObjectProperty", 0, 8, L"/Script/Engine.PrimitiveComponent"},
          {L"Stencil", L"ByteProperty", 8, 1},
          {L"bInstant", L"BoolProperty", 9, 1},
          {L"bIgnoreOcclusion", L"BoolProperty", 10, 1},
          {L"Priority", L"IntProperty", 12, 4}}},
        {L"/Script/G1R.OutlineSubsystem:QueueRemoveOutline",
         {{L"Target", L"ObjectProperty", 0, 8, L"/Script/Engine.PrimitiveComponent"},
          {L"bInstant", L"BoolProperty", 8, 1}}},
        {L"/Script/G1R.OutlineSubsystem:OnActorsInSensorUpdate",
         {{L"Actors", L"ArrayProperty", 0, 16},
          {L"ActionObject", L"ObjectProperty", 16, 8, L"/Script/Engine.PrimitiveComponent"}}},
    };
    return rows;
}

// A working copy of one row with strings of its own, so that changes from the options can replace
// any part of it while the shared table stays as it is.
struct Param {
    std::wstring name;
    std::wstring kind;
    std::int32_t offset;
    std::int32_t size;
    std::wstring object_class;
};

// Applies one change; the text of what changed.
std::string apply(std::vector<Param>& params, const ParameterChange& change) {
    // Parameters are matched by name against the list as already changed, so several changes to
    // one parameter add up, and a later change can adjust a parameter that an earlier one added.
    auto it = std::find_if(params.begin(), params.end(),
                           [&](const Param& p) { return p.name == change.parameter; });
    std::string what = narrow_text(change.parameter);
    if (it == params.end()) {
        // An added parameter starts as a four-byte integer at offset 0, which is where existing
        // parameters may lie; the change has to carry an offset of its own to place it elsewhere.
        params.push_back(Param{change.parameter, L"IntProperty", 0, 4, L""});
        it = std::prev(params.end());
        what += " added";
    } else {
        what += " changed";
    }
    // Each unset field falls back to the current value: a change that gives Stencil just a new
    // offset leaves it a ByteProperty of size 1.
    it->kind = change.kind.value_or(it->kind);
    it->size = change.size.value_or(it->size);
    it->offset = change.offset.value_or(it->offset);
    it->object_class = change.object_class.value_or(it->object_class);
    return what;
}

} // namespace

// For each known function the rows are copied, the matching changes applied, the block grown if
// needed and the properties defined. It reads game.functions and looks classes up by path, so both
// must be filled before it runs.
void reflect_function_parameters(Game::Impl& game) {
    for (const FunctionRows& row : function_rows()) {
        auto found = game.functions.find(std::wstring_view(row.function));
        // A row whose function the game has not registered is passed over without a violation.
        if (found == game.functions.end()) {
            continue;
        }
        UFunction* function = found->second;
        std::vector<Param> params;
        for (const ParamRow& p : row.params) {
            params.push_back(
                Param{p.name, p.kind, p.offset, p.size, p.object_class != nullptr ? p.object_class : L""});
        }
        std::string changed;
        for (const ParameterChange& change : game.options.parameter_changes) {
            if (change.function == row.function) {
                // The pieces are joined into one text for the World, such as "Stencil changed,
                // Extra added"; an empty text afterwards means that no change concerned this
                // function.
                changed += (changed.empty() ? "" : ", ") + apply(params, change);
            }
        }
        if (!changed.empty()) {
            // Starting from the present size means the block can grow but not shrink, even when
            // the changes make every parameter smaller or move it forward.
            std::int32_t end = game.world.read<std::uint16_t>(function, Layout::kParmsSize);
            for (const Param& p : params) {
                // The end of each parameter is rounded up to a multiple of 8: one of 4 bytes at
                // offset 20 ends at 24, and (24 + 7) / 8 * 8 keeps 24, while at offset 24 it ends
                // at 28 and gives 32.
                end = std::max(end, (p.offset + p.size + 7) / 8 * 8);
            }
            // The size field has 16 bits, so the changed offsets and sizes must keep the end of
            // the block below 65536.
            game.world.write(function, Layout::kParmsSize, static_cast<std::uint16_t>(end));
            game.world.change_parameters(function, changed);
        }
        for (const Param& p : params) {
            UClass* object_class = p.object_class.empty() ? nullptr : game.cls(p.object_class);
            // An empty path means the parameter names no class and is fine. A path that finds none
            // is recorded, and the property is still defined, with a null class, so the rest of
            // the function's parameters are reflected as usual.
            if (!p.object_class.empty() && object_class == nullptr) {
                game.world.violation("parameter " + narrow_text(p.name) + " names an unknown class " +
                                     narrow_text(p.object_class));
            }
            // This runs for unchanged functions too, and the calls follow the order of params,
            // which makes that order the declared one.
            game.world.define_property(function, PropertyDesc{.name = p.name,
                                                              .kind = p.kind,
                                                              .offset = p.offset,
                                                              .element_size = p.size,
                                                              .object_class = object_class});
        }
    }
    // The loop above meets changes through the table's rows, so one with a misspelt function path
    // would have no effect there; this pass reports it instead of letting the scenario run as if
    // the change were in place.
    for (const ParameterChange& change : game.options.parameter_changes) {
        if (!game.functions.contains(change.function)) {
            game.world.violation("a parameter change names an unknown function " +
                                 narrow_text(change.function));
        }
    }
}

} // namespace Lanternwick::Sim
