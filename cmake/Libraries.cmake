# How a folder under src/ becomes a library.

find_package(Python3 REQUIRED COMPONENTS Interpreter)

add_custom_target(check_levels
    COMMAND Python3::Interpreter "${PROJECT_SOURCE_DIR}/tools/check_levels.py" "${PROJECT_SOURCE_DIR}/src"
    COMMENT "Checking the levels of includes"
    VERBATIM)

# panelvia_library(NAME [USES library...] [PRIVATE dependency...] [PUBLIC dependency...] [EXCLUDE regex])
#
# Makes a static library of every .cpp file below the current folder, but for those that EXCLUDE matches.
# USES names the project's own libraries that it is built on.
function(panelvia_library name)
    cmake_parse_arguments(PARSE_ARGV 1 arg "" "EXCLUDE" "USES;PRIVATE;PUBLIC")
    file(GLOB_RECURSE sources CONFIGURE_DEPENDS *.cpp)
    if(arg_EXCLUDE)
        list(FILTER sources EXCLUDE REGEX "${arg_EXCLUDE}")
    endif()

    if(sources)
        add_library(${name} STATIC ${sources})
        target_include_directories(${name} PUBLIC "${PROJECT_SOURCE_DIR}/src")
        target_link_libraries(${name} PUBLIC ${arg_USES} ${arg_PUBLIC} PRIVATE ${arg_PRIVATE})
    else()
        add_library(${name} INTERFACE)
        target_include_directories(${name} INTERFACE "${PROJECT_SOURCE_DIR}/src")
        target_link_libraries(${name} INTERFACE ${arg_USES} ${arg_PUBLIC})
    endif()
    add_dependencies(${name} check_levels)
    set_property(GLOBAL PROPERTY PANELVIA_USES_${name} ${arg_USES})
endfunction()

# panelvia_packages(NAME module...): the pkg-config modules as one imported target, PkgConfig::NAME.
function(panelvia_packages name)
    pkg_check_modules(${name} REQUIRED QUIET IMPORTED_TARGET GLOBAL ${ARGN})
endfunction()

# panelvia_media_plugin(NAME FOLDER folder SOURCES file... [PRESETS file...])
#
# Makes the target NAME_plugin, which builds the bundle NAME.pmp in the folder.
function(panelvia_media_plugin name)
    cmake_parse_arguments(PARSE_ARGV 1 arg "" "FOLDER" "SOURCES;PRESETS")
    set(contents "${arg_FOLDER}/${name}.pmp/Contents")
    add_library(${name}_plugin MODULE ${arg_SOURCES})
    target_include_directories(${name}_plugin PRIVATE "${PROJECT_SOURCE_DIR}/src")
    set_target_properties(${name}_plugin PROPERTIES
        PREFIX "" OUTPUT_NAME ${name} LIBRARY_OUTPUT_DIRECTORY "${contents}/Linux")
    foreach(presets IN LISTS arg_PRESETS)
        file(MAKE_DIRECTORY "${contents}/Resources")
        configure_file(${presets} "${contents}/Resources" COPYONLY)
    endforeach()
endfunction()
