# The command-line converter, run as built; giflib, QImage and Pillow (Debian's
# /usr/bin/python3, run as a process) read back what it writes.
kadrograf_test(test_cli test_Cli.cpp test_CliPng.cpp test_CliGame.cpp)
target_link_libraries(test_cli PRIVATE kadrograf_writer Qt6::Gui GIF::GIF)
add_dependencies(test_cli kadrograf-cli)
target_compile_definitions(test_cli PRIVATE KADROGRAF_CLI="$<TARGET_FILE:kadrograf-cli>")
