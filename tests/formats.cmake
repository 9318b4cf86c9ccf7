kadrograf_test(test_formats test_BmpHeader.cpp test_FileBIFF.cpp test_BAMImage.cpp test_RenderBAM.cpp test_MOS.cpp)
# The resource writer states the fixtures; QImage reads the pictures back independently.
target_link_libraries(test_formats PRIVATE kadrograf_writer Qt6::Gui)
