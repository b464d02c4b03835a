// Safe writes where POSIX has the facility: permission bits, symbolic links, the locks that
// tell a live writer's temporary file from a killed one's, processes killed or racing.
#include <gtest/gtest.h>

#ifndef _WIN32

#include <algorithm>
#include <climits>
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
    const FilesWritten w = writeFilesAtomic({{f.path("a"), data}, {f.path("b"), data}});
    EXPECT_FALSE(w.ok());
    EXPECT_FALSE(w.text.empty());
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
    ASSERT_TRUE(writeFileAtomic(f.path("a.dif"), text("new")).ok());
    EXPECT_EQ(readFile(f.path("a.dif")), text("new"));
    EXPECT_EQ(modeOf(f.path("a.dif")), mode);
  }
  // A new file gets the ordinary permissions the umask leaves.
  Folder f;
  const mode_t mask = ::umask(022);
  ASSERT_TRUE(writeFileAtomic(f.path("n.dif"), text("new")).ok());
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
    const FilesWritten w = writeFileAtomic(f.path("link.dif"), text("new"));
    ASSERT_TRUE(w.ok()) << w.text;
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
  ASSERT_TRUE(writeFileAtomic(f.path("a.bin"), text("new")).ok());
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
  ASSERT_TRUE(writeFilesAtomic({{f.path("p.dif"), patch}, {f.path("p_cancel.dif"), undo}}).ok());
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
            writeFilesAtomic({{f.path("p.dif"), data}, {f.path("p_cancel.dif"), data}}).ok();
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

// A name as long as the folder takes (255 bytes) leaves no room for the hidden temporary's
// dots and random part: the temporary gets a cut name. A name longer than the folder takes,
// or a path past PATH_MAX, cannot be made at all: refused at once, nothing left behind.
TEST(WriteFileAtomic, LongNamesGetShorterTemporariesOrAreRefusedAtOnce) {
  struct Case {
    std::size_t nameBytes; // of the target's name, in two-byte letters and ".bin"
    bool written;
  };
  for (const Case c : {Case{248, true}, Case{254, true}, Case{256, false}}) {
    SCOPED_TRACE(c.nameBytes);
    Folder f;
    std::string name;
    while (name.size() + 4 < c.nameBytes)
      name += "я";
    name += c.nameBytes % 2 ? ".bi" : ".bin";
    const FilesWritten w = writeFileAtomic(f.path(name), text("new"));
    EXPECT_EQ(w.ok(), c.written) << w.text;
    if (c.written)
      EXPECT_EQ(readFile(f.path(name)), text("new"));
    else
      EXPECT_NE(w.text.find("слишком длинное имя"), std::string::npos) << w.text;
    EXPECT_TRUE(f.hidden().empty());
  }
}

TEST(WriteFileAtomic, APathNearItsLimitGetsAShorterTemporaryOrIsRefused) {
  Folder f;
  // Folders of 200 bytes each down to a depth where the path is a few bytes short of
  // PATH_MAX: a target of ten bytes fits, its temporary of eighteen would not.
  std::string dir = f.dir;
  while (dir.size() + 201 < PATH_MAX - 16) {
    dir += "/" + std::string(200, 'd');
    ASSERT_TRUE(fs::create_directory(dir)) << dir.size();
  }
  const std::string last = std::string(PATH_MAX - 16 - dir.size() - 1, 'e');
  dir += "/" + last;
  ASSERT_TRUE(fs::create_directory(dir));
  const std::string fits = dir + "/0123456789"; // 4091 bytes: four short of PATH_MAX
  ASSERT_EQ(fits.size(), PATH_MAX - 5u);
  const FilesWritten w = writeFileAtomic(fits, text("new"));
  EXPECT_TRUE(w.ok()) << w.text;
  EXPECT_EQ(readFile(fits), text("new"));
  const FilesWritten tooLong = writeFileAtomic(dir + "/0123456789abcdef", text("new"));
  EXPECT_FALSE(tooLong.ok());
  EXPECT_NE(tooLong.text.find("слишком длинное имя"), std::string::npos) << tooLong.text;
  std::vector<std::string> left;
  for (const auto &e : fs::directory_iterator(dir))
    left.push_back(e.path().filename().string());
  EXPECT_EQ(left, std::vector<std::string>{"0123456789"});
}

// The backup of a replaced file is renamed onto NAME.bak: a link found there is replaced
// itself, the file it names stays as it was.
TEST(WriteFileAtomic, TheBackupReplacesALinkInsteadOfWritingThroughIt) {
  for (const bool link : {true, false}) {
    SCOPED_TRACE(link ? "NAME.bak is a link" : "NAME.bak is an old backup");
    Folder f;
    writeFile(f.path("m.mnu"), std::string_view("old map"));
    writeFile(f.path("victim.txt"), std::string_view("victim"));
    if (link)
      fs::create_symlink("victim.txt", f.path("m.mnu.bak"));
    else
      writeFile(f.path("m.mnu.bak"), std::string_view("older map"));
    const Bytes data = text("new map");
    const FilesWritten w = writeFilesAtomic({{f.path("m.mnu"), data, true}});
    ASSERT_TRUE(w.ok()) << w.text;
    EXPECT_EQ(w.kept, std::vector<std::string>{f.path("m.mnu.bak")});
    EXPECT_EQ(readFile(f.path("m.mnu")), data);
    EXPECT_FALSE(fs::is_symlink(f.path("m.mnu.bak")));
    EXPECT_EQ(readFile(f.path("m.mnu.bak")), text("old map"));
    EXPECT_EQ(readFile(f.path("victim.txt")), text("victim"));
    EXPECT_TRUE(f.hidden().empty());
  }
}

// In a shared folder with the sticky bit, a file of another user cannot be replaced by
// rename: the write is refused before a temporary or a second name of the old file is made
// (a second name would belong to that user, and this one could never remove it).
TEST(WriteFilesAtomic, AnotherUsersFileInAStickyFolderIsRefusedLeavingNothing) {
  if (::geteuid() != 0)
    GTEST_SKIP() << "needs the superuser to make a file of another user";
  Folder f;
  ASSERT_EQ(::chmod(f.dir.c_str(), 01777), 0);
  writeFile(f.path("p.dif"), std::string_view("old patch"));
  ASSERT_EQ(::chmod(f.path("p.dif").c_str(), 0666), 0);
  ASSERT_EQ(::chown(f.path("p.dif").c_str(), 65533, 65533), 0);
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    if (::setgid(65534) != 0 || ::setuid(65534) != 0)
      ::_exit(2);
    const Bytes data = text("new");
    const FilesWritten w =
        writeFilesAtomic({{f.path("p.dif"), data}, {f.path("p_cancel.dif"), data}});
    ::_exit(w.ok() ? 1 : w.text.find("другого пользователя") != std::string::npos ? 0 : 3);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  EXPECT_EQ(readFile(f.path("p.dif")), text("old patch"));
  EXPECT_FALSE(fs::exists(f.path("p_cancel.dif")));
  EXPECT_TRUE(f.hidden().empty());
}

// SIGTERM, SIGINT or SIGHUP that come while a pair is renamed into place wait for the last
// rename, then end the process with 128 + N: the pair is whole and new, no temporary left.
TEST(WriteFilesAtomic, AnEndingSignalDuringTheRenamesEndsTheProcessWithThePairInPlace) {
  for (const int signal : {SIGTERM, SIGINT, SIGHUP}) {
    SCOPED_TRACE(signal);
    Folder f;
    writeFile(f.path("p.dif"), std::string_view("old patch"));
    writeFile(f.path("p_cancel.dif"), std::string_view("old undo"));
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      removeTemporariesOnSignals();
      static int g_signal = signal;
      setBeforeRenameHookForTesting([](std::size_t index) {
        if (index == 0)
          ::raise(g_signal);
      });
      const Bytes patch = text("new patch"), undo = text("new undo");
      (void)writeFilesAtomic({{f.path("p.dif"), patch}, {f.path("p_cancel.dif"), undo}});
      ::_exit(0); // not reached: the signal ends the process once the renames are done
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status)) << status;
    EXPECT_EQ(WEXITSTATUS(status), 128 + signal);
    EXPECT_EQ(readFile(f.path("p.dif")), text("new patch"));
    EXPECT_EQ(readFile(f.path("p_cancel.dif")), text("new undo"));
    EXPECT_TRUE(f.hidden().empty());
  }
}

// A write ended by a signal while its temporaries hold its data, before any rename: the
// target stays as it was and no temporary is left, whether the temporaries are unnamed files
// (they vanish with the process) or named ones (the handler removes them).
TEST(WriteFilesAtomic, AnEndingSignalBeforeTheRenamesLeavesTheOldFilesAndNoTemporary) {
  for (const bool unnamed : {true, false}) {
    SCOPED_TRACE(unnamed ? "unnamed temporaries" : "named temporaries");
    Folder f;
    writeFile(f.path("p.dif"), std::string_view("old patch"));
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      removeTemporariesOnSignals();
      setUnnamedTemporariesForTesting(unnamed);
      setAfterWriteHookForTesting([](std::size_t index) {
        if (index == 1) // both temporaries are written
          ::raise(SIGTERM);
      });
      const Bytes data(1 << 20, 0x5A);
      (void)writeFilesAtomic({{f.path("p.dif"), data}, {f.path("p_cancel.dif"), data}});
      ::_exit(0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status)) << status;
    EXPECT_EQ(WEXITSTATUS(status), 128 + SIGTERM);
    EXPECT_EQ(readFile(f.path("p.dif")), text("old patch"));
    EXPECT_FALSE(fs::exists(f.path("p_cancel.dif")));
    EXPECT_TRUE(f.hidden().empty());
  }
}

#else

// Windows has no permission bits, no symbolic links a user makes without rights, no flock and
// no fork: the Windows file layer's own guarantees are in files_test.cpp.
TEST(FilesPosix, NeedsPosix) { GTEST_SKIP() << "permission bits, links, flock and fork are POSIX"; }

#endif
