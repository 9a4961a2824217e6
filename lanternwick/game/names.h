// The game's names the mod looks for besides its reflected symbols (whose full paths are in the symbol
// table, game/symbols.cpp): classes found by their short name, the parts of class names that mark a kind,
// a property, the outline material's collection and parameters. Like game/layouts.h, they are the game build
// this version of the mod was written against; another build changes them here and in the symbol table.
#pragma once

#include <array>
#include <string_view>

namespace Lanternwick::GameNames {

// Classes whose instances the mod finds by short name.
inline constexpr std::wstring_view kOutlineSubsystem = L"OutlineSubsystem";
inline constexpr std::wstring_view kOwnershipSubsystem = L"OwnershipSubsystem";
inline constexpr std::wstring_view kNearbyActorsSubsystem = L"NearbyActorsSubsystem";
inline constexpr std::wstring_view kInteractSensor = L"InteractSensor";
inline constexpr std::wstring_view kMaterialParameterCollection = L"MaterialParameterCollection";

// The classes the mod asks the nearby-actors subsystem to track, by the names it logs.
inline constexpr std::wstring_view kInteractiveObjectActor = L"InteractiveObjectActor";
inline constexpr std::wstring_view kGothicCharacter = L"GothicCharacter";

// Parts of class names that mark what an object is.
inline constexpr std::wstring_view kPlayerCharacterClass = L"PlayerCharacterBP";
inline constexpr std::wstring_view kItaiClass = L"ItAI";
inline constexpr std::wstring_view kLootBodyClass = L"LootBody";
inline constexpr std::wstring_view kMiningSpotClass = L"miningspot"; // compared in lower case
inline constexpr std::wstring_view kTrophyClass = L"ItAt";
// Weapon families the player can use: a weapon of any other class is junk.
inline constexpr std::array<std::wstring_view, 3> kUsableWeaponClasses{L"ItMw", L"ItRw", L"ItMs"};
// The item type that marks a weapon.
inline constexpr std::wstring_view kWeaponItemType = L"Item.Weapon";

// The property only world items have.
inline constexpr std::wstring_view kWorldItemDefinitionProperty = L"m_WorldItemDefinition";

// The outline material's parameter collection and the parameters the mod sets or reads.
inline constexpr std::wstring_view kOutlineCollection = L"MPC_StencilColor";
inline constexpr std::wstring_view kClosestAlpha = L"Outline Closest Alpha";
inline constexpr std::wstring_view kFarthestAlpha = L"Outline Farthest Alpha";
inline constexpr std::wstring_view kClosestThickness = L"Outline Closest Thickness";
inline constexpr std::wstring_view kFarthestThickness = L"Outline Farthest Thickness";
inline constexpr std::wstring_view kClosestDistance = L"Outline Closest Distance";
inline constexpr std::wstring_view kFarthestDistance = L"Outline Farthest Distance";
inline constexpr std::wstring_view kInSight = L"Outline In Sight";
inline constexpr std::wstring_view kTelekinesisOutRange = L"Outline Telekinesis Out Range";
inline constexpr std::wstring_view kAction = L"Outline Action";

} // namespace Lanternwick::GameNames
