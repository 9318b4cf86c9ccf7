kadrograf_test(test_gif test_Lzw.cpp test_GifImage.cpp test_GifEncode.cpp test_GifWriter.cpp)
# giflib decodes every GIF the tests write.
target_link_libraries(test_gif PRIVATE GIF::GIF)
