# The server serves the page and its pictures from the built resources.
add_dependencies(library_tests resource_files)
