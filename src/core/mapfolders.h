#pragma once
// The folders that hold maps named after firmware versions. A map is looked for in the
// user's folder, then in the system's folders (where a package puts the maps it ships), then
// in the program's own folder; a new one is written where the next lookup finds it.

#include <string>
#include <vector>

namespace tirvol {

struct MapFolders {
  std::string user;                // $XDG_DATA_HOME/tirvolx100/maps; empty: none
  std::vector<std::string> system; // $XDG_DATA_DIRS/tirvolx100/maps, in order
};

// By the XDG base directory rules: XDG_DATA_HOME (default $HOME/.local/share) and
// XDG_DATA_DIRS (default /usr/local/share:/usr/share), each with tirvolx100/maps added;
// relative entries are not folders of these rules and are left out.
[[nodiscard]] MapFolders mapFoldersFrom(const char *dataHome, const char *home,
                                        const char *dataDirs);
[[nodiscard]] MapFolders mapFoldersFromEnvironment();

// Where NAME is looked for, in order: the user's folder, the system's, the program's.
[[nodiscard]] std::vector<std::string> mapLookupOrder(const MapFolders &folders,
                                                      const std::string &programDir);

// The folder a new map NAME goes into: the program's folder when files can be created there
// and no folder looked at before it holds a NAME that would hide the new map; else the
// user's folder, created when missing. The program's folder when there is no user folder
// or it cannot be created.
[[nodiscard]] std::string mapWriteFolder(const MapFolders &folders, const std::string &programDir,
                                         const std::string &name);

} // namespace tirvol
