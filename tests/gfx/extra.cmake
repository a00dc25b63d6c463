# tests/gfx/support makes OpenGL contexts through EGL, which needs no display.
panelvia_packages(EGL egl gl)
target_link_libraries(gfx_test_support PUBLIC PkgConfig::EGL)
