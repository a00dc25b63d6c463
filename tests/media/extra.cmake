target_link_libraries(media_tests PRIVATE PkgConfig::IMAGE_CODECS PkgConfig::OPENEXR)
# The pictures with colour profiles that the tests make are made with Little CMS itself.
target_link_libraries(media_test_support PUBLIC PkgConfig::LCMS)

panelvia_media_plugin(Fake FOLDER "${CMAKE_CURRENT_BINARY_DIR}/plugins" SOURCES plugins/fake_plugin.cpp)
add_dependencies(media_tests Fake_plugin)
