# Shapes are compared with bare AGG.
panelvia_packages(AGG libagg)
target_link_libraries(engine_bench PRIVATE PkgConfig::AGG)
# The export benchmarks run the program that renders documents, on the sample story that the build makes.
add_dependencies(engine_bench render_document sample_documents)
target_compile_definitions(engine_bench PRIVATE RENDER_DOCUMENT_PROGRAM="$<TARGET_FILE:render_document>")
# The Skia baseline: a Node script of the bench's over the npm package @napi-rs/canvas, which this target installs
# into the build folder (not the source tree); without it, or without Node, the benchmark skips.
set(PANELVIA_SKIA_CANVAS_FOLDER ${CMAKE_BINARY_DIR}/bench/skia)
add_custom_target(skia_canvas
    COMMAND ${CMAKE_COMMAND} -E make_directory ${PANELVIA_SKIA_CANVAS_FOLDER}
    COMMAND npm install --no-audit --no-fund --prefix ${PANELVIA_SKIA_CANVAS_FOLDER} @napi-rs/canvas
    VERBATIM)
target_compile_definitions(engine_bench PRIVATE SKIA_CANVAS_FOLDER="${PANELVIA_SKIA_CANVAS_FOLDER}"
                                                SKIA_SCRIPT="${CMAKE_CURRENT_SOURCE_DIR}/engine/skia_shapes.js")
