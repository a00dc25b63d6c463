# Compiler and linker settings shared by every target.

if(NOT CMAKE_BUILD_TYPE)
    set(CMAKE_BUILD_TYPE Release CACHE STRING "" FORCE)
endif()

set(CMAKE_CXX_STANDARD 20)
set(CMAKE_CXX_STANDARD_REQUIRED ON)
set(CMAKE_CXX_EXTENSIONS OFF)
set(CMAKE_EXPORT_COMPILE_COMMANDS ON)
set(CMAKE_POSITION_INDEPENDENT_CODE ON)

# Line tables keep backtraces readable at a fraction of the cost of full debug information.
set(CMAKE_CXX_FLAGS_RELEASE "-O2 -g1 -DNDEBUG")
set(CMAKE_CXX_FLAGS_SANITIZE "-Og -g1 -fno-omit-frame-pointer -D_GLIBCXX_ASSERTIONS")

# Fused multiply-adds would make a rendered frame depend on the processor.
add_compile_options(-Wall -Wextra -ffp-contract=off -fno-semantic-interposition)

option(PANELVIA_WERROR "Treat warnings as errors" ON)
if(PANELVIA_WERROR)
    add_compile_options(-Werror)
endif()
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
    # GCC 12 reports overlapping copies inside std::string's own operators (its bug 105329).
    add_compile_options(-Wno-restrict)
endif()

set(PANELVIA_SANITIZERS "" CACHE STRING "Comma-separated list for -fsanitize")
if(PANELVIA_SANITIZERS)
    add_compile_options(-fsanitize=${PANELVIA_SANITIZERS} -fno-sanitize-recover=all)
    if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
        add_compile_options(-Wno-maybe-uninitialized)
    else()
        add_compile_options(-fsanitize-ignorelist=${PROJECT_SOURCE_DIR}/cmake/sanitizer_ignorelist.txt)
    endif()
    add_link_options(-fsanitize=${PANELVIA_SANITIZERS})
endif()

# Coverage for libFuzzer in every library; only the programs in fuzz/ link its main.
option(PANELVIA_FUZZ "Build the fuzz targets in fuzz/ (clang only)" OFF)
if(PANELVIA_FUZZ)
    add_compile_options(-fsanitize=fuzzer-no-link)
endif()

find_program(CCACHE_PROGRAM ccache)
if(CCACHE_PROGRAM)
    set(CMAKE_CXX_COMPILER_LAUNCHER "${CCACHE_PROGRAM}")
endif()

find_program(MOLD_PROGRAM mold)
if(MOLD_PROGRAM)
    add_link_options(-fuse-ld=mold)
endif()
