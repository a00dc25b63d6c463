# Some of the tests run the program itself.
add_dependencies(app_tests panelvia)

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
