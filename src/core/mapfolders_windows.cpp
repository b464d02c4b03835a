// Where maps are looked for and written on Windows (POSIX systems: mapfolders_posix.cpp): the
// user's maps in %APPDATA%\TirvolX100\maps, then the program's folder. The environment is read
// in UTF-16, so that a user name in Cyrillic names the folder right.
#ifdef _WIN32

#include <windows.h>

#include <cctype>
#include <cstdlib>
#include <cwchar>
#include <string>

#include "core/files.h"
#include "core/mapfolders.h"
#include "core/platform.h"

namespace tirvol {

namespace {

// An environment variable in UTF-8; empty when it is not set.
std::string environment(const wchar_t *name) {
  const wchar_t *value = ::_wgetenv(name);
  if (value == nullptr)
    return {};
  const int wideLength = static_cast<int>(std::wcslen(value));
  const int length =
      ::WideCharToMultiByte(CP_UTF8, 0, value, wideLength, nullptr, 0, nullptr, nullptr);
  std::string utf8(static_cast<std::size_t>(length > 0 ? length : 0), '\0');
  if (length > 0)
    ::WideCharToMultiByte(CP_UTF8, 0, value, wideLength, utf8.data(), length, nullptr, nullptr);
  return utf8;
}

// path with "/" for each backslash, ASCII letters small, no separator at the end: for comparing.
std::string comparable(std::string path) {
  for (char &c : path)
    c = c == '\\' ? '/' : static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  while (!path.empty() && path.back() == '/')
    path.pop_back();
  return path;
}

} // namespace

MapFolders mapFoldersFromEnvironment() {
  return mapFoldersFromAppData(environment(L"APPDATA").c_str());
}

bool systemFolder(const MapFolders &, const std::string &dir) {
  const std::string path = comparable(dir);
  for (const wchar_t *name :
       {L"ProgramFiles", L"ProgramFiles(x86)", L"ProgramW6432", L"SystemRoot"}) {
    const std::string prefix = comparable(environment(name));
    if (!prefix.empty() && (path == prefix || path.starts_with(prefix + "/")))
      return true;
  }
  return false;
}

bool canCreateFilesIn(const std::string &dir) {
  if (dir.empty() || !isFolder(dir))
    return false;
  // A hidden temporary of the safe writes' form, gone when its handle closes.
  const std::string probe = joinPath(dir, randomTempName(tempPrefix("map", MAX_PATH)));
  const int length =
      ::MultiByteToWideChar(CP_UTF8, 0, probe.data(), static_cast<int>(probe.size()), nullptr, 0);
  if (length <= 0)
    return false;
  std::wstring wide(static_cast<std::size_t>(length), L'\0');
  ::MultiByteToWideChar(CP_UTF8, 0, probe.data(), static_cast<int>(probe.size()), wide.data(),
                        length);
  const HANDLE file = ::CreateFileW(
      wide.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
      FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
  if (file == INVALID_HANDLE_VALUE)
    return false;
  ::CloseHandle(file);
  return true;
}

} // namespace tirvol

#endif
