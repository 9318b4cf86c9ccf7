# cmake -DSOURCE_DIR=<repository> -DLUPDATE=<lupdate> -DLRELEASE=<lrelease> -DWORK=<folder>
#       -P CheckTranslation.cmake
# The English translation is complete and current: refreshing a copy of the .ts from the
# code changes nothing (no marked text missing from it, none left over that the code
# lost), lrelease finds every message translated, and each translation keeps the frame
# of its source: the spaces a group box title is padded with, a label's closing colon,
# a command's ellipsis, a sentence's full stop.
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

file(READ ${ts} content)
string(REGEX MATCHALL "<source>[^<]*</source>[ \n]*<translation>[^<]*</translation>" pairs "${content}")
set(unframed "")
foreach(pair IN LISTS pairs)
  string(REGEX REPLACE "^<source>([^<]*)</source>.*$" "\\1" source "${pair}")
  string(REGEX REPLACE "^.*<translation>([^<]*)</translation>$" "\\1" translation "${pair}")
  foreach(text source translation)
    # Matched with a mark beside, which CMake needs: it refuses an empty match
    string(REGEX MATCH "^\\| *" ${text}_head "|${${text}}")
    string(REGEX MATCH "[ .:]*\\|$" ${text}_tail "${${text}}|")
  endforeach()
  if(NOT source_head STREQUAL translation_head OR NOT source_tail STREQUAL translation_tail)
    string(APPEND unframed "  \"${source}\" -> \"${translation}\"\n")
  endif()
endforeach()
if(NOT unframed STREQUAL "")
  message(FATAL_ERROR "translations that lose or add their source's padding or closing punctuation:\n${unframed}")
endif()
