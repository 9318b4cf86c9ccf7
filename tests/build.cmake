# Builds: the description JSON, the inputs, the BAM made of them.
kadrograf_test(test_build test_Description.cpp)
