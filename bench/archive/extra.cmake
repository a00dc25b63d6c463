# zlib is the baseline the codecs are measured against.
find_package(ZLIB REQUIRED)
target_link_libraries(archive_bench PRIVATE ZLIB::ZLIB)
