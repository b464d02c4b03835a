# The program's layers as static libraries, shared by the main build and the fuzz build.
#
# Each layer gets an include root of its own in the build folder (layers/NAME), holding a
# symbolic link per source folder it owns: layers/model/core -> src/core, and so on. A library
# exposes only that root, so `#include "core/bytes.h"` keeps working for whoever links the
# model, and a file that includes a header of a layer it does not link fails to compile.
# The sources of a folder are globbed with CONFIGURE_DEPENDS: a new file needs no edit here.
#
# Before including this file, the including project defines tirvol_warnings(target) and sets
# TIRVOL_ROOT to the repository's root.

set(TIRVOL_LAYER_ROOT ${CMAKE_BINARY_DIR}/layers)

# tirvol_include_tree(NAME LINK_NAME TARGET_PATH...) — pairs of link names and folders.
function(tirvol_include_tree name)
  set(root ${TIRVOL_LAYER_ROOT}/${name})
  file(MAKE_DIRECTORY ${root})
  set(pairs ${ARGN})
  while(pairs)
    list(POP_FRONT pairs link target)
    if(NOT IS_SYMLINK ${root}/${link})
      file(CREATE_LINK ${target} ${root}/${link} RESULT failed SYMBOLIC)
      if(failed)
        message(FATAL_ERROR "Не удалось создать ссылку ${root}/${link}: ${failed}")
      endif()
    endif()
  endwhile()
endfunction()

# tirvol_layer(NAME FOLDERS folder... [EXCLUDE file...] [PUBLIC lib...] [PRIVATE lib...])
# Defines the static library tirvol_NAME from src/FOLDER/*.cpp of every folder and records
# which library holds each folder (TIRVOL_LAYER_OF_<folder>) for the tests.
function(tirvol_layer name)
  cmake_parse_arguments(L "" "" "FOLDERS;EXCLUDE;PUBLIC;PRIVATE" ${ARGN})
  set(links)
  set(sources)
  foreach(folder ${L_FOLDERS})
    list(APPEND links ${folder} ${TIRVOL_ROOT}/src/${folder})
    file(GLOB found CONFIGURE_DEPENDS ${TIRVOL_ROOT}/src/${folder}/*.cpp)
    list(APPEND sources ${found})
    set(TIRVOL_LAYER_OF_${folder} tirvol_${name} PARENT_SCOPE)
  endforeach()
  foreach(file ${L_EXCLUDE})
    list(REMOVE_ITEM sources ${TIRVOL_ROOT}/${file})
  endforeach()
  tirvol_include_tree(${name} ${links})
  add_library(tirvol_${name} STATIC ${sources})
  target_include_directories(tirvol_${name} PUBLIC ${TIRVOL_LAYER_ROOT}/${name})
  target_link_libraries(tirvol_${name} PUBLIC ${L_PUBLIC} PRIVATE ${L_PRIVATE})
  tirvol_warnings(tirvol_${name})
endfunction()

# The layers, lowest first. A layer's headers include the layers it links PUBLIC; what only
# its sources use is PRIVATE. No Qt below the window.
macro(tirvol_define_layers)
  # The image and its shared state, byte helpers, safe file writes; the texts; the key trees.
  # Its include root also holds the generated core/appversion.h (the program's version).
  include(${TIRVOL_ROOT}/cmake/TirvolVersion.cmake)
  configure_file(${TIRVOL_ROOT}/cmake/appversion.h.in
                 ${TIRVOL_LAYER_ROOT}/generated/core/appversion.h @ONLY)
  tirvol_layer(model FOLDERS core text menus)
  target_include_directories(tirvol_model PUBLIC ${TIRVOL_LAYER_ROOT}/generated)
  # Reading resource maps, writing patches and images, finding menus in unknown images.
  tirvol_layer(formats FOLDERS map output analysis PUBLIC tirvol_model)
  # The window's logic without a window.
  tirvol_layer(app FOLDERS app PUBLIC tirvol_formats)
  # The built-in demonstration image and its map.
  tirvol_layer(sample FOLDERS sample PRIVATE tirvol_formats)
  # tirvol's commands (tests drive them too); main.cpp is the executable's own.
  tirvol_layer(cli FOLDERS cli EXCLUDE src/cli/main.cpp
               PUBLIC tirvol_app PRIVATE tirvol_sample nlohmann_json::nlohmann_json)
endmacro()
