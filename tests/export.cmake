kadrograf_test(test_export test_ExportSettings.cpp test_Exports.cpp)
# The resource writer states the fixtures; giflib and QImage read the exported files back.
target_link_libraries(test_export PRIVATE kadrograf_writer Qt6::Gui GIF::GIF)
