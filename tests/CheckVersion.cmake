# cmake -DPROGRAM=<program> -DEXPECTED=<line> -P CheckVersion.cmake: PROGRAM --version
# must print exactly that line, nothing on the standard error, and exit 0.
execute_process(COMMAND ${PROGRAM} --version RESULT_VARIABLE code OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT code STREQUAL "0" OR NOT out STREQUAL "${EXPECTED}\n" OR NOT err STREQUAL "")
  message(FATAL_ERROR "${PROGRAM} --version: exit ${code}, printed \"${out}\", error output \"${err}\"; "
                      "wanted \"${EXPECTED}\" and exit 0")
endif()
