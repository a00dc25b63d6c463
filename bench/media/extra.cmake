# Reading a movie is compared with bare FFmpeg.
target_link_libraries(media_bench PRIVATE PkgConfig::FFMPEG)
