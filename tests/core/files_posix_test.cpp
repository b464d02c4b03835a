// Safe writes where POSIX has the facility: permission bits, symbolic links, the locks that
// tell a live writer's temporary file from a killed one's, processes killed or racing.
#include <gtest/gtest.h>

#ifndef _WIN32

#include <algorithm>
#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "FilesFixture.h"
#include "core/files.h"

using namespace tirvol;
using namespace tirvol::test;
namespace fs = std::filesystem;

namespace {

using Bytes = std::vector<std::uint8_t>;

unsigned modeOf(const std::string &path) {
  struct stat st {};
  EXPECT_EQ(::stat(path.c_str(), &st), 0) << path;
  return st.st_mode & 07777;
}

} // namespace

TEST(WriteFilesAtomic, LinksToOneFileOrInALoopAreRefusedBeforeAnythingIsWritten) {
  for (const char *to : {"a", "b"}) {
    SCOPED_TRACE(to);
    Folder f;
    writeFile(f.path("a"), std::string_view("old a"));
    fs::create_symlink(to, f.path("b"));
    const Bytes data = text("new");
    const WriteResult w = writeFilesAtomic({{f.path("a"), data}, {f.path("b"), data}});
    EXPECT_FALSE(w.ok);
    EXPECT_FALSE(w.error.empty());
    EXPECT_EQ(readFile(f.path("a")), text("old a"));
    EXPECT_TRUE(f.hidden().empty());
  }
}

TEST(SameFile, ASymbolicLinkIsTheFileItNames) {
  Folder f;
  writeFile(f.path("a.bin"), std::string_view("a"));
  fs::create_symlink("a.bin", f.path("soft.bin"));
  EXPECT_TRUE(sameFile(f.path("a.bin"), f.path("soft.bin")));
}

TEST(WriteFileAtomic, AReplacedFileKeepsItsPermissions) {
  for (const unsigned mode : {0600u, 0640u, 0755u}) {
    SCOPED_TRACE(mode);
    Folder f;
    writeFile(f.path("a.dif"), std::string_view("old"));
    ::chmod(f.path("a.dif").c_str(), mode);
    ASSERT_TRUE(writeFileAtomic(f.path("a.dif"), text("new")).ok);
    EXPECT_EQ(readFile(f.path("a.dif")), text("new"));
    EXPECT_EQ(modeOf(f.path("a.dif")), mode);
  }
  // A new file gets the ordinary permissions the umask leaves.
  Folder f;
  const mode_t mask = ::umask(022);
  ASSERT_TRUE(writeFileAtomic(f.path("n.dif"), text("new")).ok);
  ::umask(mask);
  EXPECT_EQ(modeOf(f.path("n.dif")), 0644u);
}

TEST(WriteFileAtomic, ASymbolicLinkIsWrittenThroughToItsFile) {
  struct Case {
    const char *name;
    const char *linkTo; // relative to the folder
    bool targetExists;
  };
  const Case cases[] = {
      {"relative link", "real/a.dif", true},
      {"link to a missing file", "real/new.dif", false},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    Folder f;
    fs::create_directory(f.path("real"));
    if (c.targetExists)
      writeFile(f.path(c.linkTo), std::string_view("old"));
    fs::create_symlink(c.linkTo, f.path("link.dif"));
    const WriteResult w = writeFileAtomic(f.path("link.dif"), text("new"));
    ASSERT_TRUE(w.ok) << w.error;
    EXPECT_TRUE(fs::is_symlink(f.path("link.dif")));
    EXPECT_EQ(readFile(f.path(c.linkTo)), text("new"));
    ASSERT_EQ(w.throughLinks.size(), 1u);
    EXPECT_EQ(w.throughLinks[0], f.path("link.dif") + " → " + f.dir + "/" + c.linkTo);
    EXPECT_TRUE(f.hidden().empty());
  }
}

TEST(WriteFileAtomic, StaleTemporariesOfTheTargetAreRemoved) {
  Folder f;
  writeFile(f.path(".a.bin.Ab12Zx"), std::string_view("left by a killed save"));
  writeFile(f.path(".a.bin.keepme"), std::string_view("held by a running save"));
  writeFile(f.path(".a.bin.notmine"), std::string_view("not a temporary's name"));
  writeFile(f.path(".b.bin.Ab12Zx"), std::string_view("another target's"));
  const int held = ::open(f.path(".a.bin.keepme").c_str(), O_RDONLY);
  ASSERT_GE(held, 0);
  ASSERT_EQ(::flock(held, LOCK_EX), 0);
  ASSERT_TRUE(writeFileAtomic(f.path("a.bin"), text("new")).ok);
  ::close(held);
  std::vector<std::string> left = f.hidden();
  std::sort(left.begin(), left.end());
  EXPECT_EQ(left, (std::vector<std::string>{".a.bin.keepme", ".a.bin.notmine", ".b.bin.Ab12Zx"}));
}

TEST(WriteFileAtomic, AKilledWriteLeavesTheOldFileAndNoTemporaryAfterTheNextSave) {
  Folder f;
  writeFile(f.path("p.dif"), std::string_view("old patch"));
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    setBeforeRenameHookForTesting([](std::size_t) { ::raise(SIGKILL); });
    const Bytes big(1 << 20, 0x5A);
    (void)writeFilesAtomic({{f.path("p.dif"), big}, {f.path("p_cancel.dif"), big}});
    ::_exit(0);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFSIGNALED(status));
  EXPECT_EQ(readFile(f.path("p.dif")), text("old patch"));
  EXPECT_FALSE(fs::exists(f.path("p_cancel.dif")));
  const Bytes patch = text("new patch");
  const Bytes undo = text("new undo");
  ASSERT_TRUE(writeFilesAtomic({{f.path("p.dif"), patch}, {f.path("p_cancel.dif"), undo}}).ok);
  EXPECT_TRUE(f.hidden().empty());
  EXPECT_EQ(readFile(f.path("p_cancel.dif")), undo);
}

// Set in each writer before it starts: how long it pauses between its two renames.
useconds_t g_pause = 0;

TEST(WriteFilesAtomic, ConcurrentWritersOfOnePairNeverMixIt) {
  // Four writers start together; the first to rename its patch pauses longest before its
  // undo patch, so without turns the last patch and the last undo patch come from others.
  for (int round = 0; round < 5; ++round) {
    SCOPED_TRACE(round);
    Folder f;
    int start[2];
    ASSERT_EQ(::pipe(start), 0);
    std::vector<pid_t> children;
    for (int writer = 0; writer < 4; ++writer) {
      const pid_t child = ::fork();
      ASSERT_GE(child, 0);
      if (child == 0) {
        ::close(start[1]);
        char c;
        (void)::read(start[0], &c, 1); // returns once the parent closes its end
        g_pause = static_cast<useconds_t>((4 - writer) * 10000);
        setBeforeRenameHookForTesting([](std::size_t index) {
          if (index == 1)
            ::usleep(g_pause);
        });
        const Bytes data(4096, static_cast<std::uint8_t>('a' + writer));
        ::usleep(static_cast<useconds_t>(writer * 2000));
        const bool ok =
            writeFilesAtomic({{f.path("p.dif"), data}, {f.path("p_cancel.dif"), data}}).ok;
        ::_exit(ok ? 0 : 1);
      }
      children.push_back(child);
    }
    ::close(start[0]);
    ::close(start[1]);
    for (const pid_t child : children) {
      int status = 0;
      ASSERT_EQ(::waitpid(child, &status, 0), child);
      EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    EXPECT_EQ(readFile(f.path("p.dif")), readFile(f.path("p_cancel.dif")));
    EXPECT_TRUE(f.hidden().empty());
  }
}

#else

// Windows has no permission bits, no symbolic links a user makes without rights, no flock and
// no fork: the Windows file layer's own guarantees are in files_test.cpp.
TEST(FilesPosix, NeedsPosix) { GTEST_SKIP() << "permission bits, links, flock and fork are POSIX"; }

#endif
