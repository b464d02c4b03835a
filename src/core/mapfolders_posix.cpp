// Where maps are looked for and written on Linux and other POSIX systems (Windows:
// mapfolders_windows.cpp).
#ifndef _WIN32

#include <cstdlib>
#include <filesystem>
#include <unistd.h>

#include "core/mapfolders.h"

namespace tirvol {

MapFolders mapFoldersFromEnvironment() {
  return mapFoldersFrom(std::getenv("XDG_DATA_HOME"), std::getenv("HOME"),
                        std::getenv("XDG_DATA_DIRS"));
}

bool canCreateFilesIn(const std::string &dir) {
  std::error_code ec;
  return !dir.empty() && std::filesystem::is_directory(dir, ec) &&
         ::access(dir.c_str(), W_OK | X_OK) == 0;
}

} // namespace tirvol

#endif
