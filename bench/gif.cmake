# giflib's encoder is the peer.
kadrograf_bench(bench_gif bench_Gif.cpp)
target_link_libraries(bench_gif PRIVATE GIF::GIF)
