// Saves in an edit script leave the image in memory as opened: what follows them (an
// analysis, another save) sees the file on disk, not the blocks the save wrote.
#include <gtest/gtest.h>

#include "CliRun.h"

using namespace tirvol::test;

TEST(CliSaveSession, AnalysisAfterASaveShowsWhatItShowsWithoutTheSave) {
  SampleDir s;
  // The save sits between the edit and the analysis, so the analysis runs after a save in the same
  // session; the other script differs only in lacking that line.
  writeFile(s.path("saved.txt"),
            "rename m231904 Напомнить\nsave " + s.path("a.dif") + "\nanalyse\n");
  writeFile(s.path("unsaved.txt"), std::string("rename m231904 Напомнить\nanalyse\n"));
  const std::string tree = "tree " + s.image() + s.mapDir() + " --json --edits ";
  const CliRun saved = runTirvol(tree + s.path("saved.txt"));
  const CliRun unsaved = runTirvol(tree + s.path("unsaved.txt"));
  ASSERT_EQ(saved.status, 0) << saved.err;
  ASSERT_EQ(unsaved.status, 0) << unsaved.err;
  // Shows that the save really ran: had it been skipped, the outputs compared below would match
  // for nothing.
  EXPECT_FALSE(readFile(s.path("a.dif")).empty());
  // Without this, two runs that both printed no analysis would pass the comparison.
  EXPECT_NE(saved.out.find("Найденные ресурсы"), std::string::npos);
  EXPECT_EQ(saved.out, unsaved.out);
}

TEST(CliSaveSession, EverySaveOfAScriptWritesWhatOneSaveWrites) {
  SampleDir s;
  writeFile(s.path("once.txt"), std::string("rename m231904 Напомнить\n"));
  ASSERT_EQ(runTirvol("save " + s.image() + s.mapDir() + " --edits " + s.path("once.txt") + " -o " +
                      s.path("once.dif"))
                .status,
            0);
  // Two saves inside the script and the one from -o make three, with no edit between them, so each
  // has to give the same bytes as the single save above.
  writeFile(s.path("thrice.txt"), "rename m231904 Напомнить\nsave " + s.path("1.dif") + "\nsave " +
                                      s.path("2.dif") + "\n");
  const CliRun r = runTirvol("save " + s.image() + s.mapDir() + " --edits " + s.path("thrice.txt") +
                             " -o " + s.path("3.dif"));
  ASSERT_EQ(r.status, 0) << r.err;
  const auto once = readFile(s.path("once.dif"));
  const auto onceUndo = readFile(s.path("once_cancel.dif"));
  // The undo patch is compared too; its name is the patch's with _cancel before the extension, so
  // 1.dif pairs with 1_cancel.dif.
  for (const char *name : {"1", "2", "3"}) {
    SCOPED_TRACE(name);
    EXPECT_EQ(readFile(s.path(std::string(name) + ".dif")), once);
    EXPECT_EQ(readFile(s.path(std::string(name) + "_cancel.dif")), onceUndo);
  }
  std::printf("each save of the session: %zu bytes\n", once.size());
}
