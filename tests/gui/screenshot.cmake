# Runs the window unattended under a virtual X server and checks that it wrote a PNG.
file(REMOVE ${PNG})
execute_process(COMMAND ${XVFB_RUN} -a ${APP} --screenshot ${PNG} ${IMAGE}
                RESULT_VARIABLE rc TIMEOUT 120)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "tirvolx100 --screenshot exited with ${rc}")
endif()
if(NOT EXISTS ${PNG})
  message(FATAL_ERROR "no screenshot at ${PNG}")
endif()
file(READ ${PNG} signature LIMIT 8 HEX)
if(NOT signature STREQUAL "89504e470d0a1a0a")
  message(FATAL_ERROR "${PNG} is not a PNG file")
endif()
