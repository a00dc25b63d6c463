target_link_libraries(media_tests PRIVATE PkgConfig::IMAGE_CODECS)

panelvia_media_plugin(Fake FOLDER "${CMAKE_CURRENT_BINARY_DIR}/plugins" SOURCES plugins/fake_plugin.cpp)
add_dependencies(media_tests Fake_plugin)
