# cmake -DSOURCE_DIR=<repository> -DLUPDATE=<lupdate> -DLRELEASE=<lrelease> -DWORK=<folder>
#       -P CheckTranslation.cmake
# The English translation is complete and current: refreshing a copy of the .ts from the
# code changes nothing (no marked text missing from it, none left over that the code
# lost), and lrelease finds every message translated.
set(ts ${SOURCE_DIR}/translations/kadrograf_en.ts)
set(copy ${WORK}/kadrograf_en.ts)
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})
file(COPY_FILE ${ts} ${copy})

execute_process(COMMAND ${CMAKE_COMMAND} -E env LUPDATE=${LUPDATE} bash ${SOURCE_DIR}/scripts/update-translations.sh ${copy}
                RESULT_VARIABLE code ERROR_VARIABLE err)
if(NOT code STREQUAL "0" OR NOT err STREQUAL "")
  message(FATAL_ERROR "refreshing the translation failed (exit ${code}):\n${err}")
endif()
execute_process(COMMAND diff -u ${ts} ${copy} RESULT_VARIABLE code OUTPUT_VARIABLE diff)
if(NOT code STREQUAL "0")
  message(FATAL_ERROR "translations/kadrograf_en.ts does not hold the texts the code marks; run "
                      "scripts/update-translations.sh and translate what is new:\n${diff}")
endif()

execute_process(COMMAND ${LRELEASE} ${ts} -qm ${WORK}/kadrograf_en.qm RESULT_VARIABLE code OUTPUT_VARIABLE report
                ERROR_VARIABLE err)
if(NOT code STREQUAL "0" OR NOT report MATCHES "\\([0-9]+ finished and 0 unfinished\\)" OR report MATCHES "untranslated"
   OR NOT err STREQUAL "")
  message(FATAL_ERROR "lrelease: exit ${code}, wanted every message translated:\n${report}${err}")
endif()
