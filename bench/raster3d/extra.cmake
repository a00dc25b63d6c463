# The span benchmarks draw the same spans with Mesa's software rasterizer, through the tests' EGL offscreen target
# (gfx_test_support, which raster3d_test_support brings). Today's polygon rasterizer is the other baseline.
target_link_libraries(raster3d_bench PRIVATE gfx)
