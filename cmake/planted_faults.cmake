# Copies of the mod, each with one fault planted at build time, to show that the runner's rules oracle
# catches wrong outlines. The production sources stay as they are: lwk_planted_fault copies one source file
# into the build folder, replaces one piece of text in the copy (the configure fails when that text is not
# in the file exactly once) and builds a mod library from the copy and the other sources' objects, laid out as the
# runner's --mods-dir expects: <folder>/Lanternwick/dlls/main.
#
#   lwk_planted_fault(NAME <name> FILE <source, from the repository's root> FIND <text> REPLACE <text>)
#
# The library target is lanternwick_planted_<name>; its mods folder is in the list LWK_PLANTED_MODS_DIRS
# as <name>=<folder>.
function(lwk_planted_fault)
    cmake_parse_arguments(PARSE_ARGV 0 PLANT "" "NAME;FILE;FIND;REPLACE" "")
    set(original ${CMAKE_SOURCE_DIR}/${PLANT_FILE})
    file(READ ${original} text)
    string(FIND "${text}" "${PLANT_FIND}" first)
    string(FIND "${text}" "${PLANT_FIND}" last REVERSE)
    if(first EQUAL -1)
        message(FATAL_ERROR "planted fault ${PLANT_NAME}: ${PLANT_FILE} no longer holds the text to replace")
    endif()
    if(NOT first EQUAL last)
        message(FATAL_ERROR "planted fault ${PLANT_NAME}: ${PLANT_FILE} holds the text to replace more than once")
    endif()
    string(REPLACE "${PLANT_FIND}" "${PLANT_REPLACE}" text "${text}")
    set(folder ${CMAKE_BINARY_DIR}/planted/${PLANT_NAME})
    set(copy ${folder}/src/${PLANT_FILE})
    # Written only when it changes, so that a configure does not rebuild the copy.
    file(WRITE ${copy}.new "${text}")
    file(COPY_FILE ${copy}.new ${copy} ONLY_IF_DIFFERENT)
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${original})

    # The mod's own objects, but for the replaced file's, so that a copy compiles one file only.
    string(REPLACE "." "\\." object_pattern "lanternwick_objs.dir/${PLANT_FILE}.")
    set(target lanternwick_planted_${PLANT_NAME})
    add_library(${target} MODULE $<FILTER:$<TARGET_OBJECTS:lanternwick_objs>,EXCLUDE,${object_pattern}> ${copy})
    target_include_directories(${target} PRIVATE ${CMAKE_SOURCE_DIR} ${LWK_MOD_ROOT} ${LWK_GENERATED_DIR})
    target_link_libraries(${target} PRIVATE ue4ss_sdk lanternwick_settings_text UE4SS ${CMAKE_DL_LIBS})
    set_target_properties(${target} PROPERTIES OUTPUT_NAME main PREFIX ""
        LIBRARY_OUTPUT_DIRECTORY ${folder}/mods/Lanternwick/dlls)
    set(LWK_PLANTED_MODS_DIRS ${LWK_PLANTED_MODS_DIRS} "${PLANT_NAME}=${folder}/mods" PARENT_SCOPE)
endfunction()
