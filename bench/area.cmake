# Rendering an area, against copying a picture of its size.
kadrograf_bench(bench_area bench_Area.cpp)
target_link_libraries(bench_area PRIVATE kadrograf_writer)
