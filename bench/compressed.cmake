# zlib's uncompress is the peer of inflating; the converter is run for its peak memory.
find_package(ZLIB REQUIRED)
kadrograf_bench(bench_compressed bench_Compressed.cpp)
target_link_libraries(bench_compressed PRIVATE kadrograf_writer ZLIB::ZLIB)
add_dependencies(bench_compressed kadrograf-cli)
target_compile_definitions(bench_compressed PRIVATE KADROGRAF_CLI="$<TARGET_FILE:kadrograf-cli>")
