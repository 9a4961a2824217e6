// The shape of a game function's declaration: where the game keeps it, how the log names it, whether
// highlighting needs it, and the parameters its block expects as the game reflects them. The declaration
// carries its block type, so that the function can only be called with that block (host/guard.h).
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace Lanternwick {

// The log line that reports a symbol at engine init, in the order the lines are written.
enum class SymbolLine { Items, Ownership, Material, Main, None };

// Every game function the mod calls or hooks; indexes the symbol table's functions.
enum class FunctionId : std::uint8_t {
    AddOutline,
    RemoveOutline,
    SensorUpdate,
    GetController,
    GetViewTarget,
    GetLocation,
    IsDead,
    IsDefeated,
    GetInventory,
    GetItems,
    GetItemType,
    OwnItem,
    OwnObject,
    SetScalar,
    SetVector,
    GetContainerModule,
    FindInRadius,
    TrackClass,
    IsTracking,
};
inline constexpr std::size_t kFunctionCount = static_cast<std::size_t>(FunctionId::IsTracking) + 1;

// One parameter the mod writes or reads, as the game must reflect it: the property at this offset of the
// block, of this size and property class ("ObjectProperty", "BoolProperty", ...), and for an object
// parameter the short name of the class it must name (null: any class). Parameters the mod leaves zero are
// not declared; the game's may be anywhere else inside the block.
struct ParamDecl {
    const wchar_t* name;
    std::uint16_t offset;
    std::uint16_t size;
    const wchar_t* kind;
    const wchar_t* object_class = nullptr;
};

// What the declaration says of the function, apart from its block type.
struct FunctionInfo {
    FunctionId id;
    const wchar_t* name; // as the log lines call it
    const wchar_t* path; // the game's full path
    SymbolLine line;
    bool core; // no highlighting without it
    std::span<const ParamDecl> params;
    std::size_t block_size; // the mod's block, reserve included
};

// A game function's declaration, typed by its parameter block.
template <typename Block>
struct GameFunction {
    using BlockType = Block;
    FunctionInfo info;
};

template <typename Block>
constexpr GameFunction<Block> declare(FunctionId id, const wchar_t* name, const wchar_t* path,
                                      SymbolLine line, bool core, std::span<const ParamDecl> params) {
    return GameFunction<Block>{FunctionInfo{id, name, path, line, core, params, sizeof(Block)}};
}

} // namespace Lanternwick
