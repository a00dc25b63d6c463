# The span benchmarks draw the same spans with Mesa's software rasterizer, through EGL with no surface.
if(NOT TARGET PkgConfig::EGL)
    panelvia_packages(EGL egl gl)
endif()
target_link_libraries(raster3d_bench PRIVATE PkgConfig::EGL)
# Today's polygon rasterizer is the other baseline.
target_link_libraries(raster3d_bench PRIVATE gfx)
