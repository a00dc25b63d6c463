# zlib judges the deflate streams; it is no part of the toolkit.
find_package(ZLIB REQUIRED)
target_link_libraries(archive_test_support PUBLIC ZLIB::ZLIB)
