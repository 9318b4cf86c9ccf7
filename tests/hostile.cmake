kadrograf_test(test_hostile test_Hostile.cpp)
# The fuzz targets' checks run on cut, foreign and random files; the resource writer
# makes the files.
target_link_libraries(test_hostile PRIVATE kadrograf_fuzz_targets kadrograf_writer)
