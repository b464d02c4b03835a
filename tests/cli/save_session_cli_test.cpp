// Saves in an edit script leave the image in memory as opened: what follows them (an
// analysis, another save) sees the file on disk, not the blocks the save wrote.
#include <gtest/gtest.h>

#include <filesystem>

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

// The whole image saved over the opened image itself: refused without --force (the question
// is printed, status 1, nothing changes); with it the new image replaces the file, the old one
// is kept as s.bin.bak (by a rename: a link of that name is replaced, not written through),
// said on standard error, and the script goes on from the new file: its next patch holds only
// what differs from it.
TEST(CliSaveSession, AWholeImageSaveOverTheOpenedImageKeepsItAsBakAndGoesOnFromIt) {
#ifdef _WIN32
  const bool cases[] = {false}; // links are a POSIX case
#else
  const bool cases[] = {false, true};
#endif
  for (const bool bakIsALink : cases) {
    SCOPED_TRACE(bakIsALink ? "s.bin.bak a link" : "no s.bin.bak");
    SampleDir s;
    const auto original = readFile(s.image());
    const std::string bak = s.image() + ".bak";
    if (bakIsALink) {
      writeFile(s.path("victim"), std::string_view("not a backup"));
      std::filesystem::create_symlink(s.path("victim"), bak);
    }
    writeFile(s.path("e.txt"), "rename m231904 Напомнить\nsave " + s.image() +
                                   "\nrename m231936 Все\nsave " + s.path("next.dif") + "\n");
    const std::string save =
        "save " + s.image() + s.mapDir() + " --edits " + s.path("e.txt") + " -o " + s.path("o.bin");
    const CliRun refused = runTirvol(save);
    EXPECT_EQ(refused.status, 1);
    EXPECT_NE(refused.err.find("Файл существует. Переписать? Нет"), std::string::npos);
    EXPECT_EQ(readFile(s.image()), original);
    EXPECT_EQ(std::filesystem::is_symlink(bak), bakIsALink);

    const CliRun r = runTirvol(save + " --force");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.err.find("tirvol: Прежний образ сохранён как " + bak), std::string::npos) << r.err;
    EXPECT_FALSE(std::filesystem::is_symlink(bak));
    EXPECT_EQ(readFile(bak), original);
    if (bakIsALink) {
      const auto victim = readFile(s.path("victim"));
      EXPECT_EQ(std::string(victim.begin(), victim.end()), "not a backup");
    }
    const auto saved = readFile(s.image());
    EXPECT_NE(saved, original);

    // The next patch is relative to the new file: apply checks its undo patch against it.
    const CliRun applied =
        runTirvol("apply " + s.image() + " " + s.path("next.dif") + " -o " + s.path("after.bin"));
    EXPECT_EQ(applied.status, 0) << applied.err;
    EXPECT_NE(
        runTirvol("apply " + bak + " " + s.path("next.dif") + " -o " + s.path("x.bin")).status,
        0); // not to the old one
    const CliRun tree = runTirvol("tree " + s.path("after.bin") + s.mapDir());
    EXPECT_NE(tree.out.find("Напомнить"), std::string::npos);
    EXPECT_NE(tree.out.find("Все"), std::string::npos);
  }
}
