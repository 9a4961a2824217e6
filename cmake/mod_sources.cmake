# The mod's own sources: what every build of the mod compiles, for the reference host and the real one.
# LWK_SETTINGS_TEXT_SOURCES (the settings syntax and key table, plain code with no host in it) are among
# them; the reference build also makes a library of those for the runner and the tests.
set(LWK_SETTINGS_TEXT_SOURCES
    ${CMAKE_SOURCE_DIR}/settings/settings_schema.cpp ${CMAKE_SOURCE_DIR}/settings/key_name.cpp
    ${CMAKE_SOURCE_DIR}/settings/settings_text.cpp ${CMAKE_SOURCE_DIR}/settings/settings_docs.cpp
    ${CMAKE_SOURCE_DIR}/settings/settings_notes.cpp)
file(GLOB LWK_MOD_SOURCES CONFIGURE_DEPENDS
    ${CMAKE_SOURCE_DIR}/mod/*.cpp ${CMAKE_SOURCE_DIR}/game/*.cpp ${CMAKE_SOURCE_DIR}/host/*.cpp ${CMAKE_SOURCE_DIR}/settings/*.cpp
    ${CMAKE_SOURCE_DIR}/player/*.cpp ${CMAKE_SOURCE_DIR}/classify/*.cpp ${CMAKE_SOURCE_DIR}/highlight/*.cpp
    ${CMAKE_SOURCE_DIR}/report/*.cpp)
if(WIN32)
    list(APPEND LWK_MOD_SOURCES
        ${CMAKE_SOURCE_DIR}/platform/platform_windows.cpp ${CMAKE_SOURCE_DIR}/platform/replace_file_windows.cpp)
else()
    list(APPEND LWK_MOD_SOURCES
        ${CMAKE_SOURCE_DIR}/platform/platform_linux.cpp ${CMAKE_SOURCE_DIR}/platform/replace_file_posix.cpp)
endif()

# The project version reaches the mod's metadata and its log through a generated header.
set(LWK_GENERATED_DIR ${CMAKE_BINARY_DIR}/generated)
configure_file(${CMAKE_SOURCE_DIR}/mod/version.h.in ${LWK_GENERATED_DIR}/mod/version.h @ONLY)
