# Shapes are compared with bare AGG.
panelvia_packages(AGG libagg)
target_link_libraries(gfx_bench PRIVATE PkgConfig::AGG)
