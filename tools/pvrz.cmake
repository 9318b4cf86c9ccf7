# The PVRZ page writer: DXT blocks by libsquish, deflated by zlib. Debian's libsquish.pc
# names a prefix of "" (-I/include), which CMake refuses on an imported target, so the
# library is found directly; the tests and fuzz targets decode with it too, as the
# independent reader.
find_library(SQUISH_LIBRARY squish REQUIRED)
find_package(ZLIB REQUIRED)
target_sources(kadrograf_writer PRIVATE PvrzWriter.cpp)
target_link_libraries(kadrograf_writer PUBLIC ${SQUISH_LIBRARY} PRIVATE ZLIB::ZLIB)
