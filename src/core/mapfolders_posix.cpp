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

bool systemFolder(const MapFolders &folders, const std::string &dir) {
  namespace fs = std::filesystem;
  std::error_code ec;
  const fs::path real = fs::weakly_canonical(fs::absolute(dir, ec), ec);
  const fs::path path = ec ? fs::path(dir) : real;
  const auto under = [&path](const fs::path &prefix) {
    auto p = path.begin();
    for (auto q = prefix.begin(); q != prefix.end(); ++q, ++p)
      if (p == path.end() || *p != *q)
        return false;
    return true;
  };
  for (const char *prefix : {"/usr", "/bin", "/sbin", "/lib", "/lib32", "/lib64", "/libx32", "/opt",
                             "/etc", "/boot", "/snap"})
    if (under(prefix))
      return true;
  for (const auto &maps : folders.system) {
    // .../share/tirvolx100/maps: the prefix is three levels up.
    const fs::path prefix = fs::path(maps).parent_path().parent_path().parent_path();
    if (prefix.has_relative_path() && under(prefix))
      return true;
  }
  return false;
}

bool canCreateFilesIn(const std::string &dir) {
  std::error_code ec;
  return !dir.empty() && std::filesystem::is_directory(dir, ec) &&
         ::access(dir.c_str(), W_OK | X_OK) == 0;
}

} // namespace tirvol

#endif
