# The span benchmarks draw the same spans with Mesa's software rasterizer, through the tests' EGL offscreen target
# (gfx_test_support, which raster3d_test_support brings). Today's polygon rasterizer is the other baseline.
target_link_libraries(raster3d_bench PRIVATE gfx)
# The plain loops that the span instances are timed against start their loops on 32-byte boundaries, as they do.
target_compile_options(raster3d_bench PRIVATE -falign-loops=32)
