# Opening and listing a game of 50,000 resources against reading its key.
kadrograf_bench(bench_gameindex bench_GameIndex.cpp)
target_link_libraries(bench_gameindex PRIVATE kadrograf_writer)
