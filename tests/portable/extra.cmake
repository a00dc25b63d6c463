# The proxy tests write the desktop's settings themselves.
target_link_libraries(portable_tests PRIVATE PkgConfig::GIO)
