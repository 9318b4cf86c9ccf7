# The PVRZ page writer of fixtures: DXT blocks by libsquish (found beside the core's page
# writer, src/formats/v2), deflated by zlib; the tests and fuzz targets decode with
# libsquish too, as the independent reader.
find_package(ZLIB REQUIRED)
target_sources(kadrograf_writer PRIVATE PvrzWriter.cpp)
target_link_libraries(kadrograf_writer PUBLIC ${SQUISH_LIBRARY} PRIVATE ZLIB::ZLIB)
