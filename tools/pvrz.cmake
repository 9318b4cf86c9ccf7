# The PVRZ page writer: DXT blocks by libsquish (found with the core's page reader),
# deflated by zlib.
find_package(ZLIB REQUIRED)
target_sources(kadrograf_writer PRIVATE PvrzWriter.cpp)
target_link_libraries(kadrograf_writer PRIVATE ${SQUISH_LIBRARY} ZLIB::ZLIB)
