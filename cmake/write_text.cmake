# Writes TEXT into the file OUT, without a line end; leaves the file alone when it is unchanged.
set(old "")
if(EXISTS ${OUT})
  file(READ ${OUT} old)
endif()
if(NOT old STREQUAL "${TEXT}")
  file(WRITE ${OUT} "${TEXT}")
endif()
