# Cross-building tirvol.exe for 64-bit Windows with Debian's MinGW-w64 (posix threads):
#   cmake -S . -B build/windows -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake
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

# One self-contained executable: no MinGW runtime DLLs beside it.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")

find_program(TIRVOL_WINE NAMES wine wine64)
if(TIRVOL_WINE)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${TIRVOL_WINE})
endif()
