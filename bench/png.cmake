# Pillow (Debian's python3-pil, run by /usr/bin/python3) is the peer of the PNG and
# APNG exports.
kadrograf_bench(bench_png bench_png.cpp)
target_link_libraries(bench_png PRIVATE kadrograf_writer)
