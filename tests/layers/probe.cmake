# cmake -DCXX=... -DINCLUDES=dir;dir -DHEADER=x/y.h -DEXPECTED=compiles|refused
#       -DSOURCE_ROOT=... -DPROBE=file.cpp -P probe.cmake
# Compiles `#include "HEADER"` with only the given include paths.
file(WRITE ${PROBE} "#include \"${HEADER}\"\n")
set(flags)
foreach(dir ${INCLUDES})
  list(APPEND flags -I${dir})
endforeach()
execute_process(COMMAND ${CXX} -std=c++20 -fsyntax-only ${flags} ${PROBE}
                RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE out)
if(EXPECTED STREQUAL "compiles")
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "${HEADER} should compile here:\n${out}")
  endif()
else()
  # A probe of a header that was renamed would pass for the wrong reason.
  if(NOT HEADER MATCHES "^Qt" AND NOT EXISTS ${SOURCE_ROOT}/src/${HEADER})
    message(FATAL_ERROR "src/${HEADER} no longer exists: pick another header of that layer")
  endif()
  string(REPLACE "." "\\." pattern "${HEADER}")
  if(status EQUAL 0)
    message(FATAL_ERROR "${HEADER} compiled, but this target does not link its layer")
  elseif(NOT out MATCHES "${pattern}(: No such file|' file not found)")
    message(FATAL_ERROR "${HEADER} failed for another reason than a missing header:\n${out}")
  endif()
endif()
