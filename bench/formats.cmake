kadrograf_bench(bench_formats bench_Formats.cpp bench_Pvrz.cpp bench_ImagesV2.cpp bench_ColourError.cpp
                ${PROJECT_SOURCE_DIR}/tools/DemoV2.cpp)
target_link_libraries(bench_formats PRIVATE kadrograf_writer)
# The GIF's colour error is measured from the file, as giflib decodes it.
find_package(GIF REQUIRED)
target_link_libraries(bench_formats PRIVATE GIF::GIF)
target_include_directories(bench_formats PRIVATE ${PROJECT_SOURCE_DIR}/tests)
# Writing a BAM, against a copy of its bytes and the fixture writer.
kadrograf_bench(bench_bamwriter bench_BamWriter.cpp)
target_link_libraries(bench_bamwriter PRIVATE kadrograf_writer)
# Placing frames on texture pages: time, pages and fill.
target_sources(bench_formats PRIVATE bench_PagePacker.cpp)
# Writing texture pages: formats, qualities, pages in parallel, deflate levels.
kadrograf_bench(bench_pvrzwriter bench_PvrzWriter.cpp)
target_link_libraries(bench_pvrzwriter PRIVATE kadrograf_writer)
# Making second-generation files: a page against libsquish's CompressImage, a 4096 x 4096
# MOS V1 made a MOS V2, the demo's frames packed, a tileset of 6,000 tiles to pages and back.
kadrograf_bench(bench_v2build bench_SecondGeneration.cpp ${PROJECT_SOURCE_DIR}/tools/DemoV2.cpp
                ${PROJECT_SOURCE_DIR}/tools/DemoLandscape.cpp)
# libsquish's CompressImage is held to one thread of its OpenMP team.
find_package(OpenMP REQUIRED)
target_link_libraries(bench_v2build PRIVATE kadrograf_writer OpenMP::OpenMP_CXX)
