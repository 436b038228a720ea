# Writes the full version (git describe --tags of the source tree, else the project version)
# into the version file, without a line end; leaves the file alone when it is unchanged.
execute_process(COMMAND git describe --tags
  WORKING_DIRECTORY ${SRC}
  OUTPUT_VARIABLE version OUTPUT_STRIP_TRAILING_WHITESPACE
  RESULT_VARIABLE rc ERROR_QUIET)
if(NOT rc EQUAL 0 OR version STREQUAL "")
  set(version ${FALLBACK})
endif()
set(old "")
if(EXISTS ${OUT})
  file(READ ${OUT} old)
endif()
if(NOT old STREQUAL version)
  file(WRITE ${OUT} "${version}")
endif()
