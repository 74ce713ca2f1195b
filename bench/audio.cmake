# The bare decoder calls the audio benchmark compares with.
find_package(Vorbis CONFIG REQUIRED)
find_package(FLAC CONFIG REQUIRED)
target_link_libraries(bench-audio PRIVATE Vorbis::vorbisfile FLAC::FLAC)
