# Some of the tests run the program itself.
add_dependencies(app_tests panelvia)
