kadrograf_test(test_formats test_BmpHeader.cpp)
