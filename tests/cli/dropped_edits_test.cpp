// Edits a save cannot carry are named on standard error ("tirvol: ..."), the exit status and
// the patch staying what the save without them gives.
#include <gtest/gtest.h>

#include "CliRun.h"

using namespace tirvol::test;

TEST(CliDroppedEdits, TitleAndRenameOnASingleItemKeyAreNamed) {
  SampleDir s;
  const std::string base = "save " + s.image() + s.mapDir() + " --force";
  ASSERT_EQ(runTirvol(base + " -o " + s.path("plain.dif")).status, 0);
  const struct {
    const char *script;
    const char *note;
  } rows[] = {
      {"title ki Браузер\n",
       "tirvol: Заголовок «Браузер» кнопки «i» не сохранится: у кнопки один пункт"},
      {"rename p229632 Мой браузер\n",
       "tirvol: Название «Мой браузер» пункта кнопки «i» не сохранится: у кнопки один пункт"},
  };
  for (const auto &row : rows) {
    SCOPED_TRACE(row.script);
    writeFile(s.path("e.txt"), std::string(row.script));
    const CliRun r = runTirvol(base + " --edits " + s.path("e.txt") + " -o " + s.path("e.dif"));
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.err.find(row.note), std::string::npos) << r.err;
    EXPECT_EQ(readFile(s.path("e.dif")), readFile(s.path("plain.dif")));
  }

  // A second item gives the key a menu: the title is written, and nothing is said.
  writeFile(s.path("two.txt"), std::string("title ki Браузер\nadd ki p232384\n"));
  const CliRun r = runTirvol(base + " --edits " + s.path("two.txt") + " -o " + s.path("two.dif"));
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err.find("tirvol: "), std::string::npos) << r.err;
  EXPECT_NE(readFile(s.path("two.dif")), readFile(s.path("plain.dif")));
}

TEST(CliDroppedEdits, ASaveLineOfTheScriptNamesThemToo) {
  SampleDir s;
  writeFile(s.path("e.txt"), "title ki Браузер\nsave " + s.path("a.dif") + "\n");
  const CliRun r = runTirvol("tree " + s.image() + s.mapDir() + " --edits " + s.path("e.txt"));
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.err.find("tirvol: Заголовок «Браузер» кнопки «i» не сохранится"), std::string::npos)
      << r.err;
}

// The script's rename and title take the text as typed (UTF-8): letters Windows-1251 has no
// place for are noted once before they become "?"; the patch and the exit status are what
// the same edit gave before the note (the text saved with "?").
TEST(CliDroppedEdits, TypedLettersThePhoneLacksAreNotedOnce) {
  SampleDir s;
  const std::string base = "save " + s.image() + s.mapDir() + " --force --edits ";
  const struct {
    const char *script;
    const char *saved; // the same edit as the phone gets it
    const char *note;  // "" for none
  } rows[] = {
      {"rename m231904 日本語\n", "rename m231904 ???\n",
       "tirvol: Буквы «日本語» телефон не покажет: они станут «?».\n"},
      {"title kc Мой 😀\n", "title kc Мой ?\n", "tirvol: Буквы «😀» телефон не покажет"},
      {"rename m231904 Цена 5€\n", "", "tirvol: Буквы «€» телефон прочтёт иначе, чем написано.\n"},
      {"rename m231904 Напомнить\n", "", ""},
  };
  for (const auto &row : rows) {
    SCOPED_TRACE(row.script);
    writeFile(s.path("e.txt"), std::string(row.script));
    const CliRun r = runTirvol(base + s.path("e.txt") + " -o " + s.path("e.dif"));
    EXPECT_EQ(r.status, 0) << r.err;
    if (*row.note == '\0') {
      EXPECT_EQ(r.err.find("tirvol: Буквы"), std::string::npos) << r.err;
    } else {
      const auto at = r.err.find(row.note);
      ASSERT_NE(at, std::string::npos) << r.err;
      EXPECT_EQ(r.err.find(row.note, at + 1), std::string::npos) << "said twice: " << r.err;
    }
    if (*row.saved == '\0')
      continue;
    writeFile(s.path("q.txt"), std::string(row.saved));
    ASSERT_EQ(runTirvol(base + s.path("q.txt") + " -o " + s.path("q.dif")).status, 0);
    EXPECT_EQ(readFile(s.path("e.dif")), readFile(s.path("q.dif")));
    EXPECT_EQ(readFile(s.path("e_cancel.dif")), readFile(s.path("q_cancel.dif")));
  }
}
