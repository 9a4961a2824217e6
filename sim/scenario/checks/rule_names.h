// The game's classes and functions the rules speak of, by path, for the rules oracle's two halves.
#pragma once

#include <string_view>

namespace Lanternwick::Sim::RuleNames {

// Paths follow the engine's form: /Script/, the module, a dot and the class, then for a function a
// colon and its name. The oracle looks this class up once, at construction, and matches recorded
// searches against it.
inline constexpr std::wstring_view kInteractive = L"/Script/G1R.InteractiveObjectActor";
inline constexpr std::wstring_view kCharacter = L"/Script/G1R.GothicCharacter";
inline constexpr std::wstring_view kPouch = L"/Script/G1R.PouchActor";
inline constexpr std::wstring_view kItemVisual = L"/Script/G1R.ItemVisualWorld";
inline constexpr std::wstring_view kContainerModule = L"/Script/G1R.DataModule_Container";
// This and kIsDefeated feed one doubt: while either is unsettled, answers about life count as
// uncertain.
inline constexpr std::wstring_view kIsDead = L"/Script/G1R.GothicCharacter:IsDead";
inline constexpr std::wstring_view kIsDefeated = L"/Script/G1R.GothicCharacter:IsDefeated";
// Works as a pair with kGetItems: if the build lacks either, inventories are marked unreadable for
// the run.
inline constexpr std::wstring_view kGetInventory = L"/Script/G1R.GothicCharacter:GetInventory";
inline constexpr std::wstring_view kGetItems = L"/Script/G1R.InventoryComponent:GetItems";
// Its doubt rests on whether it has ever faulted, not on whether it has settled since.
inline constexpr std::wstring_view kGetItemType = L"/Script/G1R.ItemDefinition:GetItemType";
inline constexpr std::wstring_view kOwnItem =
    L"/Script/G1R.OwnershipSubsystem:GetOwnershipRelationOfItemInWorld";
inline constexpr std::wstring_view kOwnObject =
    L"/Script/G1R.OwnershipSubsystem:GetOwnershipRelationOfInteractiveObjectInWorld";
inline constexpr std::wstring_view kAddOutline = L"/Script/G1R.OutlineSubsystem:AddOutline";
inline constexpr std::wstring_view kRemoveOutline = L"/Script/G1R.OutlineSubsystem:QueueRemoveOutline";
inline constexpr std::wstring_view kGetLocation = L"/Script/Engine.Actor:K2_GetActorLocation";
inline constexpr std::wstring_view kFindInRadius =
    L"/Script/G1R.NearbyActorsSubsystem:FindActorsOfClassInRadius";
// The camera is asked through this and kGetViewTarget together; a build without one of them leaves
// the player in control.
inline constexpr std::wstring_view kGetController = L"/Script/Engine.Pawn:GetController";
inline constexpr std::wstring_view kGetViewTarget = L"/Script/Engine.Controller:GetViewTarget";

} // namespace Lanternwick::Sim::RuleNames
