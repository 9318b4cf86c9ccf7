kadrograf_test(test_export test_ExportSettings.cpp test_Exports.cpp test_ExportsV2.cpp)
# The resource writer states the fixtures; giflib and QImage read the exported files back.
target_link_libraries(test_export PRIVATE kadrograf_writer Qt6::Gui GIF::GIF)

# The lossless exports: QImage reads the PNGs back, Qt's JSON reader the sheets' JSON,
# giflib the big GIF, and Pillow (Debian's /usr/bin/python3, run as a process) the
# animated PNGs.
find_package(ZLIB REQUIRED)
kadrograf_test(test_png test_PngWriting.cpp test_Apng.cpp test_PngExports.cpp test_SpriteSheet.cpp)
target_link_libraries(test_png PRIVATE kadrograf_writer Qt6::Gui GIF::GIF ZLIB::ZLIB)
# The picture readers: libspng and giflib's encoder write fixtures (fuzz/PictureSamples.h,
# shared with the seeds); QImage and Pillow read them independently.
target_sources(test_png PRIVATE test_PictureReading.cpp)
target_include_directories(test_png PRIVATE ${PROJECT_SOURCE_DIR}/fuzz)
pkg_check_modules(SPNG REQUIRED IMPORTED_TARGET spng)
target_link_libraries(test_png PRIVATE PkgConfig::SPNG)
