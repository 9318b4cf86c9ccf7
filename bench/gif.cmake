# giflib's encoder is the peer. Debian's libgif-dev ships no pkg-config file, so the
# library is found directly when pkg-config does not know it.
find_package(PkgConfig REQUIRED)
pkg_check_modules(GIFLIB IMPORTED_TARGET gif)
if(NOT GIFLIB_FOUND)
  find_library(GIF_LIBRARY gif REQUIRED)
  add_library(PkgConfig::GIFLIB UNKNOWN IMPORTED)
  set_target_properties(PkgConfig::GIFLIB PROPERTIES IMPORTED_LOCATION ${GIF_LIBRARY})
endif()

kadrograf_bench(bench_gif bench_Gif.cpp)
target_link_libraries(bench_gif PRIVATE PkgConfig::GIFLIB)
