# What the Windows build takes from the build machine: the header-only CLI11 and JSON
# libraries (through an include folder of their own, so that none of the machine's other
# headers reach the cross compiler) and GoogleTest, built from Debian's source package with
# the cross compiler. No Qt: the window is not built for Windows.
set(TIRVOL_HOST_HEADERS ${CMAKE_BINARY_DIR}/host-headers)
file(MAKE_DIRECTORY ${TIRVOL_HOST_HEADERS})
foreach(dir CLI nlohmann)
  if(NOT EXISTS /usr/include/${dir})
    message(FATAL_ERROR "Нет /usr/include/${dir}: запустите bash scripts/install-deps.sh")
  endif()
  if(NOT IS_SYMLINK ${TIRVOL_HOST_HEADERS}/${dir})
    file(CREATE_LINK /usr/include/${dir} ${TIRVOL_HOST_HEADERS}/${dir} SYMBOLIC)
  endif()
endforeach()
add_library(CLI11::CLI11 INTERFACE IMPORTED)
target_include_directories(CLI11::CLI11 SYSTEM INTERFACE ${TIRVOL_HOST_HEADERS})
add_library(nlohmann_json::nlohmann_json INTERFACE IMPORTED)
target_include_directories(nlohmann_json::nlohmann_json SYSTEM INTERFACE ${TIRVOL_HOST_HEADERS})

if(TIRVOL_TESTS)
  set(TIRVOL_GTEST_SOURCE /usr/src/googletest CACHE PATH "GoogleTest's sources")
  if(NOT EXISTS ${TIRVOL_GTEST_SOURCE}/CMakeLists.txt)
    message(FATAL_ERROR "Нет исходников GoogleTest в ${TIRVOL_GTEST_SOURCE}: запустите bash scripts/install-deps.sh --windows")
  endif()
  set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
  set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
  set(gtest_disable_pthreads OFF CACHE BOOL "" FORCE)
  # Defines GTest::gtest and GTest::gtest_main, as find_package(GTest) does.
  add_subdirectory(${TIRVOL_GTEST_SOURCE} ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
endif()

# make windows-zip: tirvol-VERSION-windows-x86_64.zip with tirvol.exe, the demonstration
# image's map (written by tirvol.exe itself, under wine) and a short Russian README.
set(TIRVOL_ZIP_NAME tirvol-${TIRVOL_VERSION}-windows-x86_64)
set(TIRVOL_ZIP_DIR ${CMAKE_BINARY_DIR}/zip/${TIRVOL_ZIP_NAME})
add_custom_target(windows-zip
  COMMAND ${CMAKE_COMMAND} -E rm -rf ${CMAKE_BINARY_DIR}/zip
  COMMAND ${CMAKE_COMMAND} -E make_directory ${TIRVOL_ZIP_DIR}
  COMMAND ${CMAKE_COMMAND} -E copy $<TARGET_FILE:tirvol> ${TIRVOL_ZIP_DIR}/
  COMMAND ${CMAKE_COMMAND} -E env WINEDEBUG=-all ${CMAKE_CROSSCOMPILING_EMULATOR}
          $<TARGET_FILE:tirvol> sample ${TIRVOL_ZIP_DIR}/demo.bin
  COMMAND ${CMAKE_COMMAND} -E rm ${TIRVOL_ZIP_DIR}/demo.bin
  COMMAND ${CMAKE_COMMAND} -E copy ${CMAKE_SOURCE_DIR}/packaging/windows/README.txt
          ${TIRVOL_ZIP_DIR}/
  COMMAND ${CMAKE_COMMAND} -E chdir ${CMAKE_BINARY_DIR}/zip
          ${CMAKE_COMMAND} -E tar cf ${CMAKE_BINARY_DIR}/${TIRVOL_ZIP_NAME}.zip --format=zip
          ${TIRVOL_ZIP_NAME}
  DEPENDS tirvol
  COMMENT "${TIRVOL_ZIP_NAME}.zip"
  VERBATIM)
