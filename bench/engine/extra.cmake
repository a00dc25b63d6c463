# Shapes are compared with bare AGG.
panelvia_packages(AGG libagg)
target_link_libraries(engine_bench PRIVATE PkgConfig::AGG)
# The export benchmarks run the program that renders documents, on the sample story.
add_dependencies(engine_bench render_document make_sample_story)
target_compile_definitions(engine_bench PRIVATE RENDER_DOCUMENT_PROGRAM="$<TARGET_FILE:render_document>"
                                                MAKE_SAMPLE_STORY_PROGRAM="$<TARGET_FILE:make_sample_story>")
