// Safe writes on every platform: what is on disk after a write that succeeds or fails
// half-way. What needs POSIX facilities (permission bits, links, locks, fork) is in
// files_posix_test.cpp.
#include <gtest/gtest.h>

#include <filesystem>
#include <sys/stat.h>

#include "FilesFixture.h"
#include "core/files.h"

using namespace tirvol;
using namespace tirvol::test;
namespace fs = std::filesystem;

namespace {

using Bytes = std::vector<std::uint8_t>;

// The second target turns into a folder just before its rename, so that rename fails after
// the first file was already replaced.
std::string g_blocked;
void blockSecond(std::size_t index) {
  if (index == 1) {
    fs::remove(g_blocked);
    fs::create_directory(g_blocked);
  }
}

} // namespace

TEST(WriteFilesAtomic, WhenTheSecondRenameFailsTheFirstIsPutBack) {
  for (const bool firstExisted : {true, false}) {
    SCOPED_TRACE(firstExisted ? "first replaced an old file" : "first was new");
    Folder f;
    if (firstExisted)
      writeFile(f.path("p.dif"), std::string_view("old patch"));
    writeFile(f.path("p_cancel.dif"), std::string_view("old undo"));
    g_blocked = f.path("p_cancel.dif");
    setBeforeRenameHookForTesting(blockSecond);
    const Bytes patch = text("new patch");
    const Bytes undo = text("new undo");
    const FilesWritten w =
        writeFilesAtomic({{f.path("p.dif"), patch}, {f.path("p_cancel.dif"), undo}});
    setBeforeRenameHookForTesting(nullptr);
    EXPECT_FALSE(w.ok());
    EXPECT_NE(w.text.find(f.path("p_cancel.dif")), std::string::npos) << w.text;
    if (firstExisted)
      EXPECT_EQ(readFile(f.path("p.dif")), text("old patch"));
    else
      EXPECT_FALSE(fs::exists(f.path("p.dif")));
    EXPECT_TRUE(f.hidden().empty());
  }
}

TEST(WriteFilesAtomic, NothingIsWrittenUnlessEveryTargetCanBe) {
  struct Case {
    const char *name;
    void (*prepare)(const Folder &);
  };
  const Case cases[] = {
      {"second read-only", [](const Folder &f) { ::chmod(f.path("b").c_str(), 0444); }},
      {"second a folder",
       [](const Folder &f) {
         fs::remove(f.path("b"));
         fs::create_directory(f.path("b"));
       }},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    Folder f;
    writeFile(f.path("a"), std::string_view("old a"));
    writeFile(f.path("b"), std::string_view("old b"));
    c.prepare(f);
    const Bytes data = text("new");
    const FilesWritten w = writeFilesAtomic({{f.path("a"), data}, {f.path("b"), data}});
    EXPECT_FALSE(w.ok());
    EXPECT_FALSE(w.text.empty());
    EXPECT_EQ(readFile(f.path("a")), text("old a"));
    EXPECT_TRUE(f.hidden().empty());
    ::chmod(f.path("b").c_str(), 0644); // Windows removes no read-only file
  }
}

TEST(SameFile, ComparesFileIdentityNotNames) {
  Folder f;
  writeFile(f.path("a.bin"), std::string_view("a"));
  writeFile(f.path("b.bin"), std::string_view("a"));
  fs::create_hard_link(f.path("a.bin"), f.path("hard.bin"));
  fs::create_directory(f.path("sub"));
  const struct {
    std::string other;
    bool same;
  } cases[] = {
      {f.path("a.bin"), true},  {f.dir + "/./sub/../a.bin", true}, {f.path("hard.bin"), true},
      {f.path("b.bin"), false}, {f.path("missing.bin"), false},    {std::string(), false},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.other);
    EXPECT_EQ(sameFile(f.path("a.bin"), c.other), c.same);
  }
}

// Folders too: whether a map was written into the program's folder is asked of two folders.
TEST(SameFile, ComparesFolders) {
  Folder f;
  fs::create_directory(f.path("sub"));
  EXPECT_TRUE(sameFile(f.dir, f.dir + "/sub/.."));
  EXPECT_TRUE(sameFile(f.path("sub"), f.dir + "/./sub"));
  EXPECT_FALSE(sameFile(f.dir, f.path("sub")));
}

TEST(SizeLimit, SaysTheSizeAndTheLimit) {
  Folder f;
  writeFile(f.path("a.bin"), Bytes(100, 0));
  const Outcome over = checkSizeLimit(f.path("a.bin"), 99);
  EXPECT_EQ(over.status, Status::Refused);
  EXPECT_EQ(over.text, "слишком большой (100 байт, предел 99)");
  EXPECT_EQ(over.where, f.path("a.bin"));
  EXPECT_TRUE(checkSizeLimit(f.path("a.bin"), 100).ok());
  EXPECT_TRUE(checkSizeLimit(f.path("missing.bin"), 1).ok());
}

TEST(FileStamp, TrustedOnlyForTheSameSettledFileWithTheSameTimes) {
  Folder f;
  const std::string a = f.path("a.bin");
  writeFile(a, Bytes(100, 1));
  FileStamp read;
  ASSERT_TRUE(readFileBytes(a, UINT64_MAX, &read));
  const auto now = fileStamp(a);
  ASSERT_TRUE(now);
  EXPECT_EQ(now->size, 100u);
  // Written a moment ago: a write right after it could leave the same times behind.
  EXPECT_FALSE(unchangedSince(read, *now));
  setStampMarginForTesting(0);
  EXPECT_TRUE(unchangedSince(read, *now));
  EXPECT_FALSE(fileStamp(f.path("missing.bin")));

  // Another file put in its place, with the same bytes, is another file.
  writeFile(f.path("b.bin"), Bytes(100, 1));
  ASSERT_TRUE(writeFileAtomic(a, *readFileBytes(f.path("b.bin"))).ok());
  const auto replaced = fileStamp(a);
  ASSERT_TRUE(replaced);
  EXPECT_FALSE(unchangedSince(read, *replaced));
  setStampMarginForTesting(3'000'000'000);
}
