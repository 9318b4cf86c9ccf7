# Builds: fixed palette files made by the fixture writer, our PNG and BMP writers and
# giflib's encoder (fuzz/PictureSamples.h, shared with the seeds).
kadrograf_test(test_build test_PaletteFile.cpp)
target_link_libraries(test_build PRIVATE kadrograf_writer GIF::GIF)
target_include_directories(test_build PRIVATE ${PROJECT_SOURCE_DIR}/fuzz)
