#pragma once
// The window's map folders, as Qt names the user's and the system's data folders.

#include "core/mapfolders.h"

namespace tirvol {

// QStandardPaths' generic data folders with tirvolx100/maps: the writable one is the user's,
// the others the system's (on Linux the same XDG rule as mapFoldersFromEnvironment()).
[[nodiscard]] MapFolders standardMapFolders();

} // namespace tirvol
