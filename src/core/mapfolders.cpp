#include "core/mapfolders.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <string_view>

#include "core/files.h"

namespace tirvol {

namespace {

constexpr std::string_view kMapsBelowData = "tirvolx100/maps";

std::string mapsIn(std::string dataDir) {
  // "/data//" becomes "/data", while a lone "/" is kept as the root.
  while (dataDir.size() > 1 && dataDir.back() == '/')
    dataDir.pop_back();
  return joinPath(dataDir, std::string(kMapsBelowData));
}

bool absolute(std::string_view path) { return !path.empty() && path.front() == '/'; }

// With an error code the check does not throw on a failed query; it answers false.
bool isDirectory(const std::string &path) {
  std::error_code ec;
  return std::filesystem::is_directory(path, ec);
}

} // namespace

MapFolders mapFoldersFrom(const char *dataHome, const char *home, const char *dataDirs) {
  MapFolders folders;
  if (dataHome && absolute(dataHome))
    folders.user = mapsIn(dataHome);
  else if (home && absolute(home))
    folders.user = mapsIn(std::string(home) + "/.local/share");

  const std::string_view dirs =
      dataDirs && *dataDirs ? std::string_view(dataDirs) : "/usr/local/share:/usr/share";
  std::size_t start = 0;
  // "/a::/b" gives the entries "/a", "" and "/b"; the empty one is not absolute and is skipped.
  // The last entry sets start past the end, which stops the loop.
  while (start <= dirs.size()) {
    const std::size_t colon = std::min(dirs.find(':', start), dirs.size());
    const std::string_view entry = dirs.substr(start, colon - start);
    if (absolute(entry))
      folders.system.push_back(mapsIn(std::string(entry)));
    start = colon + 1;
  }
  return folders;
}

MapFolders mapFoldersFromAppData(const char *appData) {
  MapFolders folders;
  const std::string_view dir = appData ? appData : "";
  const auto slash = [](char c) { return c == '\\' || c == '/'; };
  const bool drive = dir.size() >= 3 && std::isalpha(static_cast<unsigned char>(dir[0])) &&
                     dir[1] == ':' && slash(dir[2]);
  const bool share = dir.size() >= 3 && slash(dir[0]) && slash(dir[1]) && !slash(dir[2]);
  if (!drive && !share)
    return folders;
  std::string base(dir);
  while (slash(base.back()))
    base.pop_back();
  folders.user = base + "\\TirvolX100\\maps";
  return folders;
}

std::vector<std::string> mapLookupOrder(const MapFolders &folders, const std::string &programDir,
                                        const std::string &imageDir) {
  std::vector<std::string> order;
  const auto add = [&order](const std::string &dir) {
    if (std::find(order.begin(), order.end(), dir) == order.end())
      order.push_back(dir);
  };
  if (!folders.given.empty())
    add(folders.given);
  add(imageDir);
  if (!folders.user.empty())
    add(folders.user);
  for (const auto &dir : folders.system)
    add(dir);
  add(programDir);
  return order;
}

std::string mapWriteFolder(const MapFolders &folders, const std::string &programDir,
                           const std::string &name) {
  if (!folders.given.empty())
    return folders.given;
  if (folders.user.empty())
    return programDir;
  bool hidden = fileExists(joinPath(folders.user, name));
  for (const auto &dir : folders.system)
    hidden = hidden || fileExists(joinPath(dir, name));
  const bool system = systemFolder(folders, programDir);
  if (!hidden && !system && canCreateFilesIn(programDir))
    return programDir;
  std::error_code ec;
  std::filesystem::create_directories(folders.user, ec);
  // A user folder that cannot be made is said by the write that fails there.
  return isDirectory(folders.user) || system ? folders.user : programDir;
}

} // namespace tirvol
