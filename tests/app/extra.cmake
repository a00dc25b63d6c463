# Some of the tests run the program itself, and the export's tests the command-line renderer beside it.
add_dependencies(app_tests panelvia render_document)
# The recording window's test reads what it wrote with libsndfile itself.
target_link_libraries(app_tests PRIVATE PkgConfig::SNDFILE)
# Keys for the program's own windows go to them past the X server's keyboard, and the names of keys come from Xlib.
panelvia_packages(XCB xcb)
target_link_libraries(app_test_support PRIVATE PkgConfig::XCB PkgConfig::X11)

# A compiled Lua module for the tests of the scripts folders. It is not part of the test program.
set(lua_module app/tools/scripts/modules/pv_test_module.cpp)
get_target_property(app_test_sources app_tests SOURCES)
list(REMOVE_ITEM app_test_sources ${lua_module})
set_property(TARGET app_tests PROPERTY SOURCES ${app_test_sources})
add_library(pv_test_module MODULE ${lua_module})
set_target_properties(pv_test_module PROPERTIES PREFIX "")
target_link_libraries(pv_test_module PRIVATE PkgConfig::LUA)
add_dependencies(app_tests pv_test_module)
target_compile_definitions(app_tests PRIVATE PV_TEST_MODULE="$<TARGET_FILE:pv_test_module>")

# A long day of random edits, 20,000 of them, in the program's own window; best run in a sanitizer's build. It is not
# one of the tests, which run a short day.
add_custom_target(long_edit
    COMMAND "${CMAKE_COMMAND}" -E env PANELVIA_LONG_EDIT_ACTIONS=20000
        "${PROJECT_SOURCE_DIR}/scripts/with-display" "$<TARGET_FILE:app_tests>" --gtest_filter=LongEdit.*
    DEPENDS app_tests
    USES_TERMINAL)
