# What the Windows build takes from the build machine: the header-only CLI11 and JSON
# libraries (through an include folder of their own, so that none of the machine's other
# headers reach the cross compiler) and GoogleTest, built from Debian's source package with
# the cross compiler. The window is built when the build is configured with the toolchain of
# a Qt built for MinGW (scripts/build-qt-windows.sh, make windows).
# tirvol.exe and the test programs are self-contained: the C++ runtime linked in, no MinGW
# DLLs beside them. The window and its tests share Qt's DLLs and with them the runtime's
# (tirvol_shared_runtime() in their folders).
add_link_options(-static -static-libgcc -static-libstdc++)
macro(tirvol_shared_runtime)
  set_property(DIRECTORY PROPERTY LINK_OPTIONS "")
endmacro()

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

# The window's Windows side, after src/gui: a program of the graphical subsystem (no console
# window) with the icon and the version in its resources.
function(tirvol_windows_window)
  set_target_properties(tirvolx100 PROPERTIES WIN32_EXECUTABLE ON)
  find_program(TIRVOL_CONVERT convert REQUIRED)
  set(icons ${CMAKE_SOURCE_DIR}/packaging/icons)
  set(ico ${CMAKE_BINARY_DIR}/tirvolx100.ico)
  set(sizes 16 24 32 48 64 128 256)
  list(TRANSFORM sizes PREPEND ${icons}/tirvolx100- OUTPUT_VARIABLE pngs)
  list(TRANSFORM pngs APPEND .png)
  add_custom_command(OUTPUT ${ico} COMMAND ${TIRVOL_CONVERT} ${pngs} ${ico} DEPENDS ${pngs}
                     COMMENT "tirvolx100.ico" VERBATIM)
  string(REPLACE "." "," TIRVOL_VERSION_COMMAS "${TIRVOL_VERSION}")
  set(TIRVOL_ICO ${ico})
  configure_file(${CMAKE_SOURCE_DIR}/packaging/windows/tirvolx100.rc.in
                 ${CMAKE_BINARY_DIR}/tirvolx100.rc @ONLY)
  # The icon is made in this folder, the program in src/gui's: a target carries it across.
  add_custom_target(tirvolx100-icon DEPENDS ${ico})
  add_dependencies(tirvolx100 tirvolx100-icon)
  target_sources(tirvolx100 PRIVATE ${CMAKE_BINARY_DIR}/tirvolx100.rc)
  set_source_files_properties(${CMAKE_BINARY_DIR}/tirvolx100.rc TARGET_DIRECTORY tirvolx100
                              PROPERTIES OBJECT_DEPENDS ${ico})

  # Where wine finds the DLLs of the window's test programs (WINEPATH, ";" apart): Qt's, and
  # the compiler's runtime.
  get_filename_component(qt_prefix ${Qt6_DIR}/../../.. ABSOLUTE)
  set(path ${qt_prefix}/bin)
  foreach(dll libstdc++-6.dll libwinpthread-1.dll)
    execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=${dll}
                    OUTPUT_VARIABLE found OUTPUT_STRIP_TRAILING_WHITESPACE)
    get_filename_component(dir ${found} DIRECTORY)
    string(APPEND path "\;${dir}")
  endforeach()
  set(TIRVOL_WINE_DLL_PATH "${path}" PARENT_SCOPE)
endfunction()

# make windows: the folder the programs are shipped in (packaging/windows/stage.sh), then
#   tirvolx100-VERSION-windows-x86_64.zip  that folder, to unpack anywhere;
#   tirvolx100-setup.exe                   the installer (packaging/windows/installer.sh).
# The sample map is written by tirvol.exe itself, under wine.
function(tirvol_windows_packages)
  set(name tirvolx100-${TIRVOL_VERSION}-windows-x86_64)
  set(stage ${CMAKE_BINARY_DIR}/stage/${name})
  set(TIRVOL_WINDOWS_STAGE ${stage} PARENT_SCOPE)
  set(sample ${CMAKE_BINARY_DIR}/sample-map)
  set(map ${sample}/X100_DEMO_0521.mnu)
  get_filename_component(qt_prefix ${Qt6_DIR}/../../.. ABSOLUTE)
  find_program(TIRVOL_OBJDUMP ${TIRVOL_MINGW}-objdump REQUIRED)
  find_program(TIRVOL_STRIP ${TIRVOL_MINGW}-strip REQUIRED)
  add_custom_command(
    OUTPUT ${map}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${sample}
    COMMAND ${CMAKE_COMMAND} -E env WINEDEBUG=-all ${CMAKE_CROSSCOMPILING_EMULATOR}
            $<TARGET_FILE:tirvol> sample ${sample}/demo.bin --force
    COMMAND ${CMAKE_COMMAND} -E rm ${sample}/demo.bin
    DEPENDS tirvol
    VERBATIM)
  add_custom_target(windows-stage
    COMMAND bash ${CMAKE_SOURCE_DIR}/packaging/windows/stage.sh ${stage} ${qt_prefix}
            ${CMAKE_CXX_COMPILER} ${TIRVOL_OBJDUMP} ${TIRVOL_STRIP}
            $<TARGET_FILE:tirvol> $<TARGET_FILE:tirvolx100> ${map}
            ${CMAKE_SOURCE_DIR}/packaging/windows/README.txt
    DEPENDS tirvol tirvolx100 ${map}
    COMMENT "${name}/"
    VERBATIM)
  add_custom_target(windows-zip
    COMMAND ${CMAKE_COMMAND} -E rm -f ${CMAKE_BINARY_DIR}/${name}.zip
    COMMAND ${CMAKE_COMMAND} -E chdir ${CMAKE_BINARY_DIR}/stage
            ${CMAKE_COMMAND} -E tar cf ${CMAKE_BINARY_DIR}/${name}.zip --format=zip ${name}
    DEPENDS windows-stage
    COMMENT "${name}.zip"
    VERBATIM)
  find_program(TIRVOL_MAKENSIS makensis REQUIRED)
  add_custom_target(windows-installer
    COMMAND bash ${CMAKE_SOURCE_DIR}/packaging/windows/installer.sh ${stage}
            ${CMAKE_BINARY_DIR}/tirvolx100.ico ${TIRVOL_VERSION}
            ${CMAKE_BINARY_DIR}/tirvolx100-setup.exe
    DEPENDS windows-stage
    COMMENT "tirvolx100-setup.exe"
    VERBATIM)
endfunction()
