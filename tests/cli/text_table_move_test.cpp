// A save on an image whose language tables hold exactly their texts (`sample --packed`): the
// numbers the menus need lie past the chosen language's table. Without --move-text-table the
// save is refused; with it the table is moved to free space and nothing else of the firmware
// changes.
#include <gtest/gtest.h>

#include <algorithm>

#include "CliRun.h"

using namespace tirvol::test;

namespace {

// The key tree of a tree listing as the phone shows it: per line the depth, the target (the
// digits of the key) and the text, without the space a save appends to every text. An item
// the map names and the same item read back from a menu differ in key letter and tag only.
std::string keyTree(const std::string &treeOut) {
  std::istringstream lines(treeOut.substr(0, treeOut.find("[tMenu]")));
  std::string out;
  for (std::string line; std::getline(lines, line);) {
    const auto key = line.find_first_not_of(' ');
    const auto tab = line.find('\t');
    if (key == std::string::npos || tab == std::string::npos)
      continue;
    const auto tab2 = line.find('\t', tab + 1);
    std::string text = line.substr(tab + 1, tab2 - tab - 1);
    while (!text.empty() && text.back() == ' ')
      text.pop_back();
    const std::string name = line.substr(key, tab - key);
    const bool item = key > 0;
    out += line.substr(0, key) + (item ? name.substr(1) : name) + "\t" + text + "\n";
  }
  return out;
}

// The first n lines of a listing.
std::string firstLines(const std::string &text, int n) {
  std::size_t at = 0;
  for (int i = 0; i < n && at != std::string::npos; ++i)
    at = text.find('\n', at + 1);
  return text.substr(0, at);
}

struct PackedDir {
  PackedDir() : dir(tempDir("packed")) {
    const CliRun r = runTirvol("sample " + image() + " --packed");
    EXPECT_EQ(r.status, 0) << r.err;
    // A rename and a menu for a key that had none: title and items take new numbers.
    writeFile(path("e.txt"), std::string("rename m231904 Напомнить\n"
                                         "add kвверх m263152\n"
                                         "title kвверх Быстро\n"));
  }
  [[nodiscard]] std::string image() const { return dir + "/p.bin"; }
  [[nodiscard]] std::string path(const std::string &name) const { return dir + "/" + name; }
  [[nodiscard]] std::string opts() const { return " --map-dir " + dir; }
  std::string dir;
};

constexpr std::ptrdiff_t kTables = 0x23000; // the packed tables, then the text bytes

TEST(TextTableMove, WithoutTheOptionTheSaveIsRefusedAndNothingWritten) {
  PackedDir d;
  const CliRun r = runTirvol("save " + d.image() + d.opts() + " --edits " + d.path("e.txt") +
                             " -o " + d.path("a.dif"));
  EXPECT_EQ(r.status, 1) << r.err;
  EXPECT_NE(r.err.find("нет места в таблице текстов языка «Русский» по адресу 0x23E10"),
            std::string::npos)
      << r.err;
  EXPECT_NE(r.err.find("Свободные номера текстов исчерпаны"), std::string::npos);
  EXPECT_FALSE(std::filesystem::exists(d.path("a.dif")));
  EXPECT_FALSE(std::filesystem::exists(d.path("a_cancel.dif")));
}

TEST(TextTableMove, TheMovedTableCarriesTheMenusAndNothingElseChanges) {
  PackedDir d;
  const std::string edits = " --edits " + d.path("e.txt");
  const CliRun saved = runTirvol("save " + d.image() + d.opts() + edits + " --move-text-table -o " +
                                 d.path("a.dif"));
  ASSERT_EQ(saved.status, 0) << saved.err;
  ASSERT_EQ(
      runTirvol("apply " + d.image() + " " + d.path("a.dif") + " -o " + d.path("q.bin")).status, 0);
  const auto original = readFile(d.image());
  const auto patched = readFile(d.path("q.bin"));

  // Every key menu reads back as edited; every text of every language as it was.
  const CliRun edited = runTirvol("tree " + d.image() + d.opts() + edits);
  const CliRun reread = runTirvol("tree " + d.path("q.bin") + d.opts());
  ASSERT_EQ(reread.status, 0) << reread.err;
  EXPECT_EQ(keyTree(reread.out), keyTree(edited.out));
  EXPECT_NE(reread.err.find("таблица текстов языка «Русский» перенесена: 0x23E10 → 0x100010"),
            std::string::npos)
      << reread.err;
  for (const char *lang : {"0", "1", "2", "3"}) {
    SCOPED_TRACE(lang);
    const CliRun before = runTirvol("texts " + d.image() + d.opts() + " --lang " + lang);
    const CliRun after = runTirvol("texts " + d.path("q.bin") + d.opts() + " --lang " + lang);
    EXPECT_EQ(firstLines(after.out, 300), firstLines(before.out, 300));
  }

  // The old table, every other language's table and every text keep their bytes.
  ASSERT_GE(patched.size(), original.size());
  EXPECT_TRUE(std::equal(original.begin() + kTables, original.begin() + 0x38000,
                         patched.begin() + kTables));

  // The undo patch gives the original back.
  ASSERT_EQ(runTirvol("apply " + d.path("q.bin") + " " + d.path("a_cancel.dif") + " -o " +
                      d.path("back.bin"))
                .status,
            0);
  EXPECT_EQ(readFile(d.path("back.bin")), original);

  // info, explain and diff name the move.
  const std::string moved = "таблица текстов языка «Русский» перенесена: 0x23E10 → 0x100010";
  EXPECT_NE(runTirvol("info " + d.path("q.bin") + d.opts()).out.find("Перенос:\t" + moved),
            std::string::npos);
  EXPECT_NE(runTirvol("explain " + d.image() + " " + d.path("a.dif") + d.opts()).out.find(moved),
            std::string::npos);
  const CliRun diff = runTirvol("diff " + d.image() + " " + d.path("q.bin") + d.opts());
  EXPECT_NE(diff.out.find(moved), std::string::npos) << diff.out;
}

// The saved image saved again: the table moved once already is read from its copy; a save
// whose numbers fit the copy reuses it, one that needs more moves the copy.
TEST(TextTableMove, ASecondSaveReadsTheMovedTableAndReusesItWhereItHasRoom) {
  PackedDir d;
  ASSERT_EQ(runTirvol("save " + d.image() + d.opts() + " --edits " + d.path("e.txt") +
                      " --move-text-table -o " + d.path("a.bin"))
                .status,
            0);
  // [freetext] 301-320: the numbers the first save wrote, whose pointers lead into its own
  // blocks, are taken again inside the copy.
  const auto mapBytes = readFile(d.path("X100_DEMO_0521.mnu"));
  std::string map(mapBytes.begin(), mapBytes.end());
  const auto at = map.find("end-end*2");
  ASSERT_NE(at, std::string::npos);
  map.replace(at, 9, "301-340");
  writeFile(d.path("again.mnu"), map);
  writeFile(d.path("e2.txt"), std::string("rename m231936 Все сразу\n"));
  const CliRun again = runTirvol("save " + d.path("a.bin") + " --map " + d.path("again.mnu") +
                                 " --edits " + d.path("e2.txt") + " -o " + d.path("b.dif"));
  ASSERT_EQ(again.status, 0) << again.err;
  const CliRun explained = runTirvol("explain " + d.path("a.bin") + " " + d.path("b.dif") +
                                     " --map " + d.path("again.mnu"));
  EXPECT_EQ(explained.out.find("перенесена"), std::string::npos) << explained.out;
  EXPECT_NE(explained.out.find("Текст 301:"), std::string::npos) << explained.out;

  // With the map's own range (new numbers past the copy) the copy is moved on.
  const CliRun onward = runTirvol("save " + d.path("a.bin") + d.opts() + " --edits " +
                                  d.path("e2.txt") + " --move-text-table -o " + d.path("c.dif"));
  ASSERT_EQ(onward.status, 0) << onward.err;
  ASSERT_EQ(runTirvol("apply " + d.path("a.bin") + " " + d.path("c.dif") + " -o " + d.path("c.bin"))
                .status,
            0);
  const CliRun info = runTirvol("info " + d.path("c.bin") + d.opts());
  EXPECT_NE(info.out.find("таблица текстов языка «Русский» перенесена: 0x23E10 → 0x"),
            std::string::npos)
      << info.out;
  const CliRun tree = runTirvol("tree " + d.path("c.bin") + d.opts());
  EXPECT_NE(tree.out.find("Все сразу"), std::string::npos);
  EXPECT_NE(tree.out.find("Напомнить"), std::string::npos);
}

} // namespace
