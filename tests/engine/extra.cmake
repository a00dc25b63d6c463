add_dependencies(engine_tests render_document)
# The web player's tests play the story and the page layouts that come with the program.
add_dependencies(engine_tests sample_documents)
