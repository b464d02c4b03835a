#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "ImageBuilder.h"
#include "core/mapfolders.h"

using namespace tirvol;

TEST(MapFolders, FollowTheXdgRules) {
  const struct {
    const char *dataHome, *home, *dataDirs;
    std::string user;
    std::vector<std::string> system;
  } rows[] = {
      {nullptr,
       "/home/u",
       nullptr,
       "/home/u/.local/share/tirvolx100/maps",
       {"/usr/local/share/tirvolx100/maps", "/usr/share/tirvolx100/maps"}},
      {"/x/data/",
       "/home/u",
       "",
       "/x/data/tirvolx100/maps",
       {"/usr/local/share/tirvolx100/maps", "/usr/share/tirvolx100/maps"}},
      // Relative entries and empty ones are not folders of the rules.
      {"rel",
       "/home/u",
       "/opt/share:rel::/usr/share/",
       "/home/u/.local/share/tirvolx100/maps",
       {"/opt/share/tirvolx100/maps", "/usr/share/tirvolx100/maps"}},
      {nullptr, nullptr, "/s", "", {"/s/tirvolx100/maps"}},
  };
  for (const auto &row : rows) {
    SCOPED_TRACE(row.user);
    const MapFolders f = mapFoldersFrom(row.dataHome, row.home, row.dataDirs);
    EXPECT_EQ(f.user, row.user);
    EXPECT_EQ(f.system, row.system);
  }
}

// Windows keeps the user's maps with the settings that roam with them; an APPDATA that is not
// an absolute path (unset, empty, relative, a drive without a folder separator) gives none, so
// that no map is looked for or written relative to the current folder.
TEST(MapFolders, WindowsUserFolderIsUnderAppData) {
  const struct {
    const char *appData;
    std::string user;
  } rows[] = {
      {"C:\\Users\\Иван\\AppData\\Roaming", "C:\\Users\\Иван\\AppData\\Roaming\\TirvolX100\\maps"},
      {"D:/profiles/u/", "D:/profiles/u\\TirvolX100\\maps"},
      {"C:\\", "C:\\TirvolX100\\maps"},
      {"\\\\server\\home\\u", "\\\\server\\home\\u\\TirvolX100\\maps"},
      {nullptr, ""},
      {"", ""},
      {"Roaming", ""},
      {"C:Roaming", ""},
      {"\\Users\\u", ""},
  };
  for (const auto &row : rows) {
    SCOPED_TRACE(row.appData ? row.appData : "(unset)");
    const MapFolders f = mapFoldersFromAppData(row.appData);
    EXPECT_EQ(f.user, row.user);
    EXPECT_TRUE(f.system.empty());
  }
}

TEST(MapFolders, LookupRunsGivenImageUserSystemProgram) {
  using Dirs = std::vector<std::string>;
  const struct {
    MapFolders folders;
    std::string imageDir;
    Dirs order;
  } rows[] = {
      {{"/u", {"/s1", "/s2"}, ""}, "/img", {"/img", "/u", "/s1", "/s2", "/p"}},
      {{"/u", {"/s1"}, "/given"}, "/img", {"/given", "/img", "/u", "/s1", "/p"}},
      // An image named without a folder lies in the current one.
      {{}, "", {"", "/p"}},
      // A folder named twice is looked in once, at its first place.
      {{"/u", {"/p"}, "/p"}, "/u", {"/p", "/u"}},
  };
  for (const auto &row : rows) {
    SCOPED_TRACE(row.imageDir + " " + row.folders.given);
    EXPECT_EQ(mapLookupOrder(row.folders, "/p", row.imageDir), row.order);
  }
}

TEST(MapFolders, NewMapGoesWhereTheNextLookupFindsIt) {
  const std::string dir = test::tempDir("mapfolders");
  const std::string program = dir + "/program", user = dir + "/home/maps", sys = dir + "/sys";
  std::filesystem::create_directories(program);
  std::filesystem::create_directories(sys);
  const MapFolders f{user, {sys}, ""};

  // A writable program folder takes it, and the user's folder is not made for nothing; asking
  // leaves nothing behind in the program's folder.
  EXPECT_EQ(mapWriteFolder(f, program, "V.mnu"), program);
  EXPECT_FALSE(std::filesystem::exists(user));
  EXPECT_TRUE(std::filesystem::is_empty(program));
  // A system map of that name would hide one in the program folder: the user's folder.
  test::writeFile(sys + "/V.mnu", "[menu]\r\n");
  EXPECT_EQ(mapWriteFolder(f, program, "V.mnu"), user);
  EXPECT_TRUE(std::filesystem::is_directory(user));
  // No program folder to write in.
  EXPECT_EQ(mapWriteFolder(f, dir + "/missing", "W.mnu"), user);
  // Without a user folder the program folder, as before.
  EXPECT_EQ(mapWriteFolder(MapFolders{}, dir + "/missing", "W.mnu"), dir + "/missing");
  // tirvol --map-dir: that folder, whatever the others hold.
  EXPECT_EQ(mapWriteFolder(MapFolders{user, {sys}, dir + "/given"}, program, "V.mnu"),
            dir + "/given");
}

#ifndef _WIN32 // the installed tree's folders of POSIX systems
// A program in an installed tree (/usr/bin) never gets a map written beside it, even by the
// superuser, who may create files there: the user's map folder takes it (root's too).
TEST(MapFolders, AMapIsNeverWrittenIntoASystemFolder) {
  const struct {
    const char *dir;
    bool system;
  } rows[] = {
      {"/usr/bin", true},
      {"/usr/local/bin", true},
      {"/opt/tirvol/bin", true},
      {"/bin", true},
      {"/usr", true},
      {"/usrx/bin", false},
      {"/home/u/tirvol/bin", false},
      {"/srv/prefix/bin", true}, // the prefix of a system map folder
  };
  const MapFolders folders{
      "/home/u/.local/share/tirvolx100/maps", {"/srv/prefix/share/tirvolx100/maps"}, ""};
  for (const auto &row : rows) {
    SCOPED_TRACE(row.dir);
    EXPECT_EQ(systemFolder(folders, row.dir), row.system);
  }
  const std::string user = test::tempDir("mapfolders") + "/root/.local/share/tirvolx100/maps";
  const MapFolders mine{user, {"/usr/share/tirvolx100/maps"}, ""};
  EXPECT_EQ(mapWriteFolder(mine, "/usr/bin", "V.mnu"), user);
  EXPECT_TRUE(std::filesystem::is_directory(user));
  EXPECT_FALSE(std::filesystem::exists("/usr/bin/V.mnu"));
}
#endif
