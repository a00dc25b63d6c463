target_link_libraries(media_tests PRIVATE PkgConfig::IMAGE_CODECS)
