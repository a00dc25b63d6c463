# The built-in bitmap fonts are rendered from DejaVu Sans during the build.
find_path(DEJAVU_DIR DejaVuSans-Bold.ttf PATHS /usr/share/fonts PATH_SUFFIXES truetype/dejavu dejavu TTF REQUIRED)

# The tables call FreeType through the table that opens it; the tool itself links it.
add_executable(make_bitmap_fonts "${PROJECT_SOURCE_DIR}/tools/make_bitmap_fonts.cpp" font/bitmap_font_tables.cpp
    font/font_libraries.cpp)
target_include_directories(make_bitmap_fonts PRIVATE "${PROJECT_SOURCE_DIR}/src")
target_link_libraries(make_bitmap_fonts PRIVATE base PkgConfig::FREETYPE)

set(font_tables "${CMAKE_CURRENT_BINARY_DIR}/builtin_font_tables.inc")
add_custom_command(OUTPUT "${font_tables}"
    COMMAND make_bitmap_fonts "${DEJAVU_DIR}/DejaVuSans.ttf" "${DEJAVU_DIR}/DejaVuSans-Bold.ttf" "${font_tables}"
    COMMENT "Rendering the built-in fonts"
    VERBATIM)
set_source_files_properties(font/builtin_fonts.cpp PROPERTIES
    OBJECT_DEPENDS "${font_tables}" INCLUDE_DIRECTORIES "${CMAKE_CURRENT_BINARY_DIR}")
