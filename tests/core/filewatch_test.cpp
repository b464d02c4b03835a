// The watch that vouches for a file copied just before it was opened: quiet while the file
// is only read, and no longer once anything writes, cuts, touches or replaces it.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "FilesFixture.h"
#include "core/filewatch.h"

using namespace tirvol;

#ifdef __linux__
TEST(FileWatch, QuietWhileReadAndNotOnceAnythingChangesTheFile) {
  const tirvol::test::Folder folder;
  const std::string &dir = folder.dir;
  const std::string path = dir + "/x.bin";
  // Captureless lambdas convert to this plain function pointer, so a row gets the file and its
  // folder only through the arguments.
  struct Case {
    const char *name;
    void (*change)(const std::string &path, const std::string &dir);
  };
  const Case cases[] = {
      {"a byte written in place",
       [](const std::string &p, const std::string &) {
         // Opening with in and out does not truncate: the first x becomes y and the size stays 8.
         // The temporary stream closes at the semicolon, so the byte is written before the watch
         // is asked.
         std::fstream(p, std::ios::in | std::ios::out | std::ios::binary).put('y');
       }},
      {"cut short",
       [](const std::string &p, const std::string &) { std::filesystem::resize_file(p, 3); }},
      {"its times set",
       [](const std::string &p, const std::string &) {
         std::filesystem::last_write_time(p, std::filesystem::file_time_type::clock::now() -
                                                 std::chrono::hours(1));
       }},
      {"another file renamed over it",
       [](const std::string &p, const std::string &d) {
         // Closed before the rename, so a complete file takes over the name while the bytes of the
         // watched one stay untouched.
         std::ofstream(d + "/other.bin") << "other";
         std::filesystem::rename(d + "/other.bin", p);
       }},
      {"opened for writing and closed",
       [](const std::string &p, const std::string &) {
         // Append mode keeps the 8 bytes and nothing is put, so size and content alone would not
         // show this case.
         std::ofstream(p, std::ios::app | std::ios::binary);
       }},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    // Written anew for each row, and before the watch starts, since this write would itself count
    // as a change.
    std::ofstream(path, std::ios::binary) << "xxxxxxxx";
    auto watch = FileWatch::start(path);
    ASSERT_TRUE(watch.has_value());
    std::string read;
    std::ifstream(path, std::ios::binary) >> read; // reading is no change
    EXPECT_TRUE(watch->quiet());
    c.change(path, dir);
    EXPECT_FALSE(watch->quiet());
    EXPECT_FALSE(watch->quiet()) << "once heard, it stays so";
  }
  EXPECT_FALSE(FileWatch::start(dir + "/missing.bin").has_value());
}

TEST(FileWatch, AStoppedWatchVouchesForNothing) {
  const tirvol::test::Folder folder;
  const std::string path = folder.dir + "/x.bin";
  std::ofstream(path, std::ios::binary) << "xxxxxxxx";
  auto watch = FileWatch::start(path);
  ASSERT_TRUE(watch.has_value());
  // Quiet here shows that the refusal below comes from the stop, not from the file.
  ASSERT_TRUE(watch->quiet());
  watch->stop();
  EXPECT_FALSE(watch->quiet()) << "a write after the stop would go unheard";
  watch->stop(); // twice is once
  FileWatch moved = std::move(*watch);
  EXPECT_FALSE(moved.quiet());
}
#endif
