// The lines of an edit script are taken as written or refused at their line: a byte order
// mark before the first line is skipped; bytes that are no UTF-8 and words after a complete
// command are refused with FILE:LINE and status 2, and the script stops there: what the lines
// before did stays, nothing after is done. Paths in the text output stay one line each.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "CliRun.h"

using namespace tirvol;
using namespace tirvol::test;

TEST(EditScriptLines, AByteOrderMarkIsSkippedStrayBytesAndWordsAreRefusedAtTheirLine) {
  SampleDir s;
  const auto treeAfter = [&s](const std::string &script) {
    writeFile(s.path("e.txt"), script);
    return runTirvol("tree " + s.image() + s.mapDir() + " --edits " + s.path("e.txt")).out;
  };
  const std::string untouched = treeAfter(""), renamed = treeAfter("rename m231904 Напомнить\n");
  ASSERT_NE(untouched, renamed);
  const struct {
    const char *what;
    std::string script;
    std::string said;        // after "FILE:" on standard error; empty: the script runs
    const std::string &tree; // the tree printed
  } cases[] = {
      {"a byte order mark", "\xEF\xBB\xBFrename m231904 Напомнить\n", "", renamed},
      {"a lone lead byte", "rename m231904 Напомнить\nrename m231904 \xD0\n",
       "2: строка не в UTF-8", renamed},
      {"a stray continuation byte in a comment", "# \x80\n", "1: строка не в UTF-8", untouched},
      {"an overlong form", "rename m231904 \xC0\xAF\n", "1: строка не в UTF-8", untouched},
      {"delete KEY extra", "delete m231904 extra\n", "1: delete m231904: лишнее в строке: «extra»",
       untouched},
      {"down KEY 9", "down m231904 9\n", "1: down m231904: лишнее в строке: «9»", untouched},
      {"undo x", "rename m231904 Напомнить\nundo x\n", "2: undo: лишнее в строке: «x»", renamed},
      {"redo x", "redo x\n", "1: redo: лишнее в строке: «x»", untouched},
      {"analyse now", "analyse now\n", "1: analyse: лишнее в строке: «now»", untouched},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    const std::string script = s.path("e.txt");
    writeFile(script, c.script);
    const CliRun r = runTirvol("tree " + s.image() + s.mapDir() + " --edits " + script);
    EXPECT_EQ(r.status, c.said.empty() ? 0 : 2) << r.err;
    if (!c.said.empty()) {
      EXPECT_NE(r.err.find(script + ":" + c.said), std::string::npos) << r.err;
    }
    EXPECT_EQ(r.out, c.tree);
  }
}

#ifndef _WIN32 // no file name holds a newline there
TEST(TextOutput, APathHoldingANewlineIsOneLine) {
  SampleDir s;
  writeFile(s.path("e.txt"), std::string_view("rename m231904 Напомнить\n"));
  const std::string out = s.path("a\nb.dif");
  const CliRun r = runTirvolWithin(
      10, {"save", s.image(), "--map-dir", s.dir, "--edits", s.path("e.txt"), "-o", out});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, s.dir + "/a\\nb.dif\n" + s.dir + "/a\\nb_cancel.dif\nБлоков: 5\n");
  EXPECT_TRUE(std::filesystem::exists(out));
  EXPECT_TRUE(std::filesystem::exists(s.path("a\nb_cancel.dif")));
}
#endif
