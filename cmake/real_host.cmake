# The mod for the real UE4SS host, built the way the host's own C++ mods are: the host's source checkout
# added as a subdirectory, and the mod linked against its UE4SS target, which brings the host's public
# headers, its library, its fmt, its compiler settings and its version (UE4SS_LIB_VERSION_*). Only the
# mod's own sources are compiled; nothing of sdk/ or sim/, and no tests.
if(NOT MSVC)
    message(FATAL_ERROR "LWK_UE4SS_DIR: the host is built with Microsoft's toolchain, and a mod must be built "
                        "with the same one; configure from a Visual Studio 2022 developer prompt (MSVC)")
endif()
if(NOT EXISTS ${LWK_UE4SS_DIR}/UE4SS/CMakeLists.txt)
    message(FATAL_ERROR "LWK_UE4SS_DIR=${LWK_UE4SS_DIR} is not a checkout of the host's source "
                        "(UE4SS/CMakeLists.txt is missing)")
endif()
if(NOT EXISTS ${LWK_UE4SS_DIR}/deps/first/Unreal/CMakeLists.txt)
    message(FATAL_ERROR "LWK_UE4SS_DIR: the host's Unreal submodule is missing; in ${LWK_UE4SS_DIR} run "
                        "'git submodule update --init --recursive' (it needs a GitHub account linked to Epic Games)")
endif()

add_subdirectory(${LWK_UE4SS_DIR} ${CMAKE_BINARY_DIR}/RE-UE4SS)

include(${CMAKE_SOURCE_DIR}/cmake/mod_sources.cmake)
add_library(lanternwick_mod SHARED ${LWK_MOD_SOURCES})
target_include_directories(lanternwick_mod PRIVATE ${CMAKE_SOURCE_DIR} ${LWK_MOD_ROOT} ${LWK_GENERATED_DIR})
target_link_libraries(lanternwick_mod PUBLIC UE4SS PRIVATE user32)
# The player's build: the mod's contract checks (platform/contract.h) are compiled out.
target_compile_definitions(lanternwick_mod PRIVATE LWK_PLAYER_BUILD)
# <build>/<configuration>/Mods/Lanternwick/dlls/main.dll, the layout a player copies into the game.
set_target_properties(lanternwick_mod PROPERTIES
    OUTPUT_NAME main
    RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/$<CONFIG>/Mods/Lanternwick/dlls)
