# Today's polygon rasterizer is the other baseline.
target_link_libraries(raster3d_bench PRIVATE gfx)
