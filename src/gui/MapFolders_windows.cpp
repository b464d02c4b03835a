// The window's map folders on Windows (POSIX systems: MapFolders.cpp): the same as tirvol.exe's.
#ifdef _WIN32

#include "MapFolders.h"

namespace tirvol {

MapFolders standardMapFolders() { return mapFoldersFromEnvironment(); }

} // namespace tirvol

#endif
