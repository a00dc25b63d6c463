# zlib judges the deflate streams; it is no part of the toolkit.
find_package(ZLIB REQUIRED)
target_link_libraries(archive_test_support PUBLIC ZLIB::ZLIB)
# The bzip2 tests check the randomisation table against the one libbz2 carries.
find_package(BZip2 REQUIRED)
target_link_libraries(archive_test_support PUBLIC BZip2::BZip2)

# The archive tests run the zip_archive tool.
if(TARGET archive_tests)
    add_dependencies(archive_tests zip_archive)
endif()
