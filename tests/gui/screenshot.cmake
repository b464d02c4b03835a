# Runs the window unattended under a virtual X server and checks that it wrote a PNG; with
# PREVIEW set, the phone preview is opened too and its picture, PNG-preview.png, must be a
# PNG of the phone's screen size.
function(check_png path)
  if(NOT EXISTS ${path})
    message(FATAL_ERROR "no screenshot at ${path}")
  endif()
  file(READ ${path} signature LIMIT 8 HEX)
  if(NOT signature STREQUAL "89504e470d0a1a0a")
    message(FATAL_ERROR "${path} is not a PNG file")
  endif()
endfunction()

set(args --screenshot ${PNG})
if(PREVIEW)
  string(REGEX REPLACE "\\.png$" "-preview.png" PREVIEW_PNG ${PNG})
  file(REMOVE ${PREVIEW_PNG})
  list(APPEND args --preview)
endif()
file(REMOVE ${PNG})
execute_process(COMMAND ${XVFB_RUN} -a ${APP} ${args} ${IMAGE}
                RESULT_VARIABLE rc TIMEOUT 120)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "tirvolx100 ${args} exited with ${rc}")
endif()
check_png(${PNG})
if(PREVIEW)
  check_png(${PREVIEW_PNG})
  # The header's width and height, big-endian, right after the signature and chunk head.
  file(READ ${PREVIEW_PNG} size LIMIT 8 OFFSET 16 HEX)
  if(NOT size STREQUAL "000000b0000000dc")
    message(FATAL_ERROR "${PREVIEW_PNG} is not 176 x 220 pixels (${size})")
  endif()
endif()
