#pragma once
// The window's map folders, as Qt names the user's and the system's data folders.

#include "core/mapfolders.h"

namespace tirvol {

// QStandardPaths' generic data folders with tirvolx100/maps: the writable one is the user's,
// the others the system's (on Linux the same XDG rule as mapFoldersFromEnvironment()). On
// Windows the rule of tirvol.exe, %APPDATA%\TirvolX100\maps: Qt's data folders there are
// the local, not the roaming, application data and the program's own folder.
[[nodiscard]] MapFolders standardMapFolders();

} // namespace tirvol
