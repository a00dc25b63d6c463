# The start-up benchmark runs the program and, for its baseline, a bare Qt window with a GL pane.
add_dependencies(app_bench panelvia empty_gl_window)
target_compile_definitions(app_bench PRIVATE PANELVIA_PROGRAM="$<TARGET_FILE:panelvia>"
                                             EMPTY_GL_WINDOW_PROGRAM="$<TARGET_FILE:empty_gl_window>")
