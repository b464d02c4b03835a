#pragma once
// The folders that hold maps named after firmware versions. A map is looked for beside the
// image first (where `tirvol sample` and a user's download put it), then in the user's
// folder, in the system's folders (where a package puts the maps it ships) and in the
// program's own folder; a new one is written where the next lookup finds it.

#include <string>
#include <vector>

namespace tirvol {

struct MapFolders {
  std::string user;                // $XDG_DATA_HOME/tirvolx100/maps; empty: none
  std::vector<std::string> system; // $XDG_DATA_DIRS/tirvolx100/maps, in order
  // (On Windows: %APPDATA%\TirvolX100\maps and no system folders.)
  std::string given; // tirvol --map-dir: looked in before all others, new maps go there
};

// By the XDG base directory rules: XDG_DATA_HOME (default $HOME/.local/share) and
// XDG_DATA_DIRS (default /usr/local/share:/usr/share), each with tirvolx100/maps added;
// relative entries are not folders of these rules and are left out.
[[nodiscard]] MapFolders mapFoldersFrom(const char *dataHome, const char *home,
                                        const char *dataDirs);
// On Windows: the user's folder is %APPDATA%\TirvolX100\maps (appData: the value of
// APPDATA, where Windows keeps the settings of a user that roam with them); no system folders.
// No user folder when appData is not an absolute path ("C:\...", "\\server\...").
[[nodiscard]] MapFolders mapFoldersFromAppData(const char *appData);
// The rule of this platform with its environment: mapFoldersFrom with XDG_DATA_HOME, HOME
// and XDG_DATA_DIRS on POSIX systems (mapfolders_posix.cpp), mapFoldersFromAppData with
// APPDATA on Windows (mapfolders_windows.cpp).
[[nodiscard]] MapFolders mapFoldersFromEnvironment();

// Where NAME is looked for, in order: the given folder, the image's own folder, the user's,
// the system's, the program's; a folder named twice is looked in once. An empty imageDir is
// the current folder (an image named without one).
[[nodiscard]] std::vector<std::string> mapLookupOrder(const MapFolders &folders,
                                                      const std::string &programDir,
                                                      const std::string &imageDir);

// Whether this user may create files in the folder dir (which exists): the permission bits
// on POSIX systems; on Windows, whose folders' rights are in access lists that the read-only
// attribute does not show (Program Files for a user who is no administrator), a file made
// there and deleted at once.
[[nodiscard]] bool canCreateFilesIn(const std::string &dir);

// Whether dir is a folder of the installed system, where a program lies but a user's files do
// not: on POSIX systems one under /usr, /bin, /sbin, /lib…, /opt, /etc, /boot, /snap or the
// prefix of one of folders' system map folders (/usr/local for /usr/local/share/tirvolx100/
// maps); on Windows one under Program Files or the Windows folder.
[[nodiscard]] bool systemFolder(const MapFolders &folders, const std::string &dir);

// The folder a new map NAME goes into: the given folder when there is one; else the program's
// folder when it is no system folder, files can be created there and no folder looked at before
// it holds a NAME that would hide the new map; else the user's folder, created when missing
// (the superuser's too: a system folder is never written into, even by one who may). The
// program's folder when there is no user folder, or when it cannot be created and the program's
// folder is no system one.
[[nodiscard]] std::string mapWriteFolder(const MapFolders &folders, const std::string &programDir,
                                         const std::string &name);

} // namespace tirvol
