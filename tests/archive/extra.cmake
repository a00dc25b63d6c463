# zlib judges the deflate streams; it is no part of the toolkit.
find_package(ZLIB REQUIRED)
target_link_libraries(archive_test_support PUBLIC ZLIB::ZLIB)

# The archive tests run the zip_archive tool.
if(TARGET archive_tests)
    add_dependencies(archive_tests zip_archive)
endif()
