# The shipped mod lives under lanternwick/, one folder per layer; its headers are included from there
# ("host/guard.h"), the reference world's from the repository's root ("sim/engine/world.h").
set(LWK_MOD_ROOT ${CMAKE_SOURCE_DIR}/lanternwick)

# The mod's own sources: what every build of the mod compiles, for the reference host and the real one.
# LWK_SETTINGS_TEXT_SOURCES (the settings syntax and key table, plain code with no host in it) are among
# them; the reference build also makes a library of those for the runner and the tests.
set(LWK_SETTINGS_TEXT_SOURCES
    ${LWK_MOD_ROOT}/settings/settings_schema.cpp ${LWK_MOD_ROOT}/settings/key_name.cpp
    ${LWK_MOD_ROOT}/settings/settings_text.cpp ${LWK_MOD_ROOT}/settings/settings_docs.cpp
    ${LWK_MOD_ROOT}/settings/settings_notes.cpp)
file(GLOB LWK_MOD_SOURCES CONFIGURE_DEPENDS
    ${LWK_MOD_ROOT}/mod/*.cpp ${LWK_MOD_ROOT}/game/*.cpp ${LWK_MOD_ROOT}/host/*.cpp ${LWK_MOD_ROOT}/settings/*.cpp
    ${LWK_MOD_ROOT}/player/*.cpp ${LWK_MOD_ROOT}/classify/*.cpp ${LWK_MOD_ROOT}/highlight/*.cpp
    ${LWK_MOD_ROOT}/report/*.cpp)
if(WIN32)
    list(APPEND LWK_MOD_SOURCES
        ${LWK_MOD_ROOT}/platform/platform_windows.cpp ${LWK_MOD_ROOT}/platform/replace_file_windows.cpp)
else()
    list(APPEND LWK_MOD_SOURCES
        ${LWK_MOD_ROOT}/platform/platform_linux.cpp ${LWK_MOD_ROOT}/platform/replace_file_posix.cpp)
endif()

# The project version reaches the mod's metadata and its log through a generated header.
set(LWK_GENERATED_DIR ${CMAKE_BINARY_DIR}/generated)
configure_file(${LWK_MOD_ROOT}/mod/version.h.in ${LWK_GENERATED_DIR}/mod/version.h @ONLY)
