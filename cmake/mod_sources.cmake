# The mod's own sources: what every build of the mod compiles, for the reference host and the real one.
file(GLOB LWK_MOD_SOURCES CONFIGURE_DEPENDS
    ${CMAKE_SOURCE_DIR}/mod/*.cpp ${CMAKE_SOURCE_DIR}/host/*.cpp ${CMAKE_SOURCE_DIR}/settings/*.cpp
    ${CMAKE_SOURCE_DIR}/player/*.cpp ${CMAKE_SOURCE_DIR}/classify/*.cpp ${CMAKE_SOURCE_DIR}/highlight/*.cpp
    ${CMAKE_SOURCE_DIR}/diag/*.cpp)
if(WIN32)
    list(APPEND LWK_MOD_SOURCES
        ${CMAKE_SOURCE_DIR}/platform/platform_windows.cpp ${CMAKE_SOURCE_DIR}/platform/replace_file_windows.cpp)
else()
    list(APPEND LWK_MOD_SOURCES
        ${CMAKE_SOURCE_DIR}/platform/platform_linux.cpp ${CMAKE_SOURCE_DIR}/platform/replace_file_posix.cpp)
endif()
