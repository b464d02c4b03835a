# Cross-building for 64-bit Windows with Debian's MinGW-w64 (posix threads):
#   cmake -S . -B build/windows -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake
# builds tirvol.exe; with the window as well, through the toolchain of a Qt built for MinGW
# (scripts/build-qt-windows.sh), which loads this file after its own:
#   cmake -S . -B build/windows -DCMAKE_TOOLCHAIN_FILE=QT/lib/cmake/Qt6/qt.toolchain.cmake
#         -DQT_CHAINLOAD_TOOLCHAIN_FILE=$PWD/cmake/mingw-w64-x86_64.cmake
# The tests run under wine, which CMake uses as the emulator for every test program.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(TIRVOL_MINGW x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${TIRVOL_MINGW}-gcc-posix)
set(CMAKE_CXX_COMPILER ${TIRVOL_MINGW}-g++-posix)
set(CMAKE_RC_COMPILER ${TIRVOL_MINGW}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${TIRVOL_MINGW})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

find_program(TIRVOL_WINE NAMES wine wine64)
if(TIRVOL_WINE)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${TIRVOL_WINE})
endif()
