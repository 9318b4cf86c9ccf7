# Both programs answer --version with the project's version. The viewer answers before
# it makes its application object: with no display and the X11 platform forced, making
# one would fail.
add_test(NAME version_cli
         COMMAND ${CMAKE_COMMAND} -DPROGRAM=$<TARGET_FILE:kadrograf-cli> "-DEXPECTED=kadrograf-cli ${PROJECT_VERSION}"
                 -P ${CMAKE_CURRENT_SOURCE_DIR}/CheckVersion.cmake)
if(TARGET kadrograf)
  add_test(NAME version_viewer
           COMMAND ${CMAKE_COMMAND} -DPROGRAM=$<TARGET_FILE:kadrograf> "-DEXPECTED=kadrograf ${PROJECT_VERSION}"
                   -P ${CMAKE_CURRENT_SOURCE_DIR}/CheckVersion.cmake)
  set_tests_properties(version_viewer PROPERTIES
                       ENVIRONMENT_MODIFICATION "DISPLAY=unset:;WAYLAND_DISPLAY=unset:;QT_QPA_PLATFORM=set:xcb")
endif()
