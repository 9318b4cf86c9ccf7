# Builds: the description JSON, the inputs read, palettes kept or made, BAMs written and
# read back; the fixtures come from the writer and the demo generator.
kadrograf_test(test_build test_Description.cpp test_Build.cpp)
target_link_libraries(test_build PRIVATE kadrograf_writer)
add_dependencies(test_build kadrograf-demo)
target_compile_definitions(test_build PRIVATE KADROGRAF_DEMO="$<TARGET_FILE:kadrograf-demo>")
# The pictures and animations of the inputs come from the picture samples' writers.
target_include_directories(test_build PRIVATE ${PROJECT_SOURCE_DIR}/fuzz)
target_link_libraries(test_build PRIVATE GIF::GIF)
