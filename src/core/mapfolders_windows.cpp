// Where maps are looked for on Windows (POSIX systems: mapfolders_posix.cpp): the user's maps
// in %APPDATA%\TirvolX100\maps, then the program's folder. The environment is read in UTF-16,
// so that a user name in Cyrillic names the folder right.
#ifdef _WIN32

#include <windows.h>

#include <cstdlib>
#include <string>

#include "core/mapfolders.h"

namespace tirvol {

MapFolders mapFoldersFromEnvironment() {
  const wchar_t *appData = ::_wgetenv(L"APPDATA");
  if (appData == nullptr)
    return mapFoldersFromAppData(nullptr);
  const int wideLength = static_cast<int>(std::wcslen(appData));
  const int length =
      ::WideCharToMultiByte(CP_UTF8, 0, appData, wideLength, nullptr, 0, nullptr, nullptr);
  std::string utf8(static_cast<std::size_t>(length > 0 ? length : 0), '\0');
  if (length > 0)
    ::WideCharToMultiByte(CP_UTF8, 0, appData, wideLength, utf8.data(), length, nullptr, nullptr);
  return mapFoldersFromAppData(utf8.c_str());
}

} // namespace tirvol

#endif
