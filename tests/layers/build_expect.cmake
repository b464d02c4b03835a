# cmake -DBUILD_DIR=... -DTARGET=name -DEXPECTED=builds|refused -DHEADER=x/y.h -P build_expect.cmake
# Builds one target of the tree with the real build tool and checks the outcome.
execute_process(COMMAND ${CMAKE_COMMAND} --build ${BUILD_DIR} --target ${TARGET}
                RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE out)
string(REPLACE "." "\\." pattern "${HEADER}")
if(EXPECTED STREQUAL "builds")
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "${TARGET} should build:\n${out}")
  endif()
elseif(status EQUAL 0)
  message(FATAL_ERROR "${TARGET} built, but it includes ${HEADER} of a layer it does not link")
elseif(NOT out MATCHES "${pattern}(: No such file|' file not found)")
  message(FATAL_ERROR "${TARGET} failed for another reason than a missing header:\n${out}")
endif()
