// Where maps are looked for on Linux and other POSIX systems (Windows: mapfolders_windows.cpp).
#ifndef _WIN32

#include <cstdlib>

#include "core/mapfolders.h"

namespace tirvol {

MapFolders mapFoldersFromEnvironment() {
  return mapFoldersFrom(std::getenv("XDG_DATA_HOME"), std::getenv("HOME"),
                        std::getenv("XDG_DATA_DIRS"));
}

} // namespace tirvol

#endif
