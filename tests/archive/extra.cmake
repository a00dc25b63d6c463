# The archive tests run the zip_archive tool.
if(TARGET archive_tests)
    add_dependencies(archive_tests zip_archive)
endif()
