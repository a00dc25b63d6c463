# Shapes are compared with bare AGG.
panelvia_packages(AGG libagg)
target_link_libraries(engine_bench PRIVATE PkgConfig::AGG)
