# Mesa's llvmpipe, through EGL without a surface, is the peer that coverage and speed are compared with. Where EGL is
# missing the peer is absent and what needs it is skipped.
pkg_check_modules(EGL_PEER QUIET IMPORTED_TARGET egl gl)
if(EGL_PEER_FOUND)
    target_link_libraries(raster3d_test_support PUBLIC PkgConfig::EGL_PEER)
    target_compile_definitions(raster3d_test_support PRIVATE PANELVIA_EGL_PEER=1)
endif()
