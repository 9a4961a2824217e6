# Third-party pieces of the Windows build. fmt, nlohmann-json and CLI11 are used header-only from the
# build machine's headers, each reached through a folder of its own so that no other system header
# shadows the cross compiler's; GoogleTest is built from source into the build tree.
set(LWK_WINDOWS_HEADERS ${CMAKE_BINARY_DIR}/third-party-include)
file(MAKE_DIRECTORY ${LWK_WINDOWS_HEADERS})

function(lwk_header_only target folder)
    set(link ${LWK_WINDOWS_HEADERS}/${target}/${folder})
    file(MAKE_DIRECTORY ${LWK_WINDOWS_HEADERS}/${target})
    if(NOT EXISTS ${link})
        file(CREATE_LINK /usr/include/${folder} ${link} SYMBOLIC)
    endif()
    add_library(lwk_${target} INTERFACE)
    target_include_directories(lwk_${target} SYSTEM INTERFACE ${LWK_WINDOWS_HEADERS}/${target})
endfunction()

lwk_header_only(fmt fmt)
target_compile_definitions(lwk_fmt INTERFACE FMT_HEADER_ONLY)
add_library(fmt::fmt ALIAS lwk_fmt)

lwk_header_only(json nlohmann)
add_library(nlohmann_json::nlohmann_json ALIAS lwk_json)

lwk_header_only(cli11 CLI)
add_library(CLI11::CLI11 ALIAS lwk_cli11)

if(LWK_BUILD_TESTS)
    set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
    add_subdirectory(/usr/src/googletest ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
    foreach(library gtest gtest_main gmock gmock_main)
        target_compile_options(${library} PRIVATE -Wno-error)
    endforeach()
endif()
