// tirvol end to end: the exit statuses, outputs and files that scripts rely on.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <sstream>
#include <string>

#include "CliRun.h"
#include "ImageBuilder.h"
#include "text/cp1251.h"

using namespace tirvol::test;

namespace {

const char *kEdits = "# a little of everything\n"
                     "rename m231904 Напомнить\n"
                     "title kc Мои напоминания\n"
                     "up m232064\n"
                     "delete m232032\n"
                     "add kвверх p232352\n";

} // namespace

// Guards: wrong usage must be told apart from a refusal and from a file error.
TEST(Cli, ExitStatuses) {
  EXPECT_EQ(runTirvol("").status, 2);
  EXPECT_EQ(runTirvol("frobnicate x").status, 2);
  EXPECT_EQ(runTirvol("info").status, 2);
  EXPECT_EQ(runTirvol("info /nonexistent/fw.bin").status, 3);
  EXPECT_EQ(runTirvol("--help").status, 0);
  EXPECT_EQ(runTirvol("save --help").status, 0);
}

// Guards: the opening default (b3 for more than three entries) and the Russian texts.
TEST(Cli, InfoAndTexts) {
  SampleDir s;
  const CliRun info = runTirvol("info " + s.image() + " --json" + s.mapDir());
  ASSERT_EQ(info.status, 0) << info.err;
  EXPECT_NE(info.out.find("\"selected\": \"b3\""), std::string::npos) << info.out;
  EXPECT_NE(info.out.find("\"version\": \"X100_DEMO_0521\""), std::string::npos);
  EXPECT_NE(info.out.find("\"name\": \"Русский\""), std::string::npos);
  const CliRun texts = runTirvol("texts " + s.image() + " --lang 3" + s.mapDir());
  ASSERT_EQ(texts.status, 0) << texts.err;
  EXPECT_NE(texts.out.find("\tМеню\n"), std::string::npos);
  EXPECT_EQ(runTirvol("texts " + s.image() + " --lang 99").status, 2);
}

// Guards: the patch, its undo patch and the whole image must agree byte for byte.
TEST(Cli, SaveApplyAndUndo) {
  SampleDir s;
  writeFile(s.path("edits.txt"), std::string(kEdits));
  const std::string common = " " + s.image() + s.mapDir() + " --edits " + s.path("edits.txt");
  const CliRun save = runTirvol("save" + common + " -o " + s.path("p.dif"));
  ASSERT_EQ(save.status, 0) << save.err;
  EXPECT_TRUE(std::filesystem::exists(s.path("p_cancel.dif")));
  ASSERT_EQ(runTirvol("save" + common + " -o " + s.path("whole.bin")).status, 0);
  ASSERT_EQ(
      runTirvol("apply " + s.image() + " " + s.path("p.dif") + " -o " + s.path("a.bin")).status, 0);
  EXPECT_EQ(readFile(s.path("a.bin")), readFile(s.path("whole.bin")));
  ASSERT_EQ(runTirvol("apply " + s.path("a.bin") + " " + s.path("p_cancel.dif") + " -o " +
                      s.path("back.bin"))
                .status,
            0);
  EXPECT_EQ(readFile(s.path("back.bin")), readFile(s.image()));
  // The patched image shows the edits.
  const CliRun tree = runTirvol("tree " + s.path("a.bin") + s.mapDir());
  EXPECT_NE(tree.out.find("c > Мои напоминания"), std::string::npos) << tree.out;
  EXPECT_NE(tree.out.find("Напомнить"), std::string::npos);
  EXPECT_EQ(tree.out.find("m232032"), std::string::npos);
  // The patch does not belong to the patched image: refused, the offset named.
  const CliRun again =
      runTirvol("apply " + s.path("a.bin") + " " + s.path("p.dif") + " -o " + s.path("twice.bin"));
  EXPECT_EQ(again.status, 1);
  EXPECT_NE(again.err.find("смещение 0x"), std::string::npos) << again.err;
  EXPECT_EQ(runTirvol("apply " + s.path("a.bin") + " " + s.path("p.dif") + " --no-verify -o " +
                      s.path("twice.bin"))
                .status,
            0);
}

// Guards: an existing file is never replaced without the user's Yes.
TEST(Cli, OverwriteNeedsForce) {
  SampleDir s;
  writeFile(s.path("p.dif"), std::string("keep me"));
  const CliRun refused = runTirvol("save " + s.image() + s.mapDir() + " -o " + s.path("p.dif"));
  EXPECT_EQ(refused.status, 1);
  EXPECT_NE(refused.err.find("Файл существует. Переписать?"), std::string::npos);
  const auto kept = readFile(s.path("p.dif"));
  EXPECT_EQ(std::string(kept.begin(), kept.end()), "keep me");
  EXPECT_EQ(runTirvol("save " + s.image() + s.mapDir() + " --force -o " + s.path("p.dif")).status,
            0);
}

// Guards: a save with nothing to write says so and writes nothing.
TEST(Cli, NothingToSave) {
  SampleDir s;
  const CliRun r =
      runTirvol("save " + s.image() + s.mapDir() + " --lang none -o " + s.path("n.dif"));
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("Изменений бина нет. Сохранение отменено"), std::string::npos);
  EXPECT_FALSE(std::filesystem::exists(s.path("n.dif")));
}

// Guards: a script line that names no node stops with the line number.
TEST(Cli, EditScriptErrors) {
  SampleDir s;
  writeFile(s.path("bad.txt"), std::string("up m232064\n\ndelete m999\n"));
  const CliRun r = runTirvol("tree " + s.image() + s.mapDir() + " --edits " + s.path("bad.txt"));
  EXPECT_EQ(r.status, 2);
  EXPECT_NE(r.err.find(s.path("bad.txt") + ":3: "), std::string::npos) << r.err;
  // The window's refusal is printed and the script goes on.
  writeFile(s.path("last.txt"), std::string("delete m231904\ndelete m231936\ndelete m231968\n"));
  const CliRun last =
      runTirvol("tree " + s.image() + s.mapDir() + " --edits " + s.path("last.txt"));
  EXPECT_EQ(last.status, 0);
  EXPECT_NE(last.err.find("Перед удалением последнего пункта добавьте другой."), std::string::npos);
  EXPECT_EQ(
      runTirvol("save " + s.image() + " --map /nonexistent.mnu --inside -o " + s.path("i.dif"))
          .status,
      2);
}

// Guards: the analysis writes the canonical map, the same bytes every time.
TEST(Cli, AnalyseWritesTheSameMapTwice) {
  SampleDir s;
  const std::string args = "analyse " + s.image() + " --map /nonexistent.mnu -o ";
  ASSERT_EQ(runTirvol(args + s.path("a.mnu")).status, 0);
  ASSERT_EQ(runTirvol(args + s.path("b.mnu")).status, 0);
  const auto a = readFile(s.path("a.mnu"));
  EXPECT_EQ(a, readFile(s.path("b.mnu")));
  const std::string text(a.begin(), a.end());
  EXPECT_EQ(text.rfind("[Command]\r\ninit=C8\r\ntitle=A9\r\nmenu=60\r\nfirst=51\r\nnext=52\r\n"
                       "ends=53\r\nretmenu=4D\r\ncode=A\r\ncodetitle=2\r\ncodemenu=242\r\n\r\n"
                       "[AddBin]\r\n\r\n",
                       0),
            0u);
  EXPECT_EQ(runTirvol(args + s.path("a.mnu")).status, 1); // exists, no --force
  EXPECT_EQ(runTirvol(args + s.path("a.mnu") + " --force").status, 0);
}

// Guards: a map author sees every line the reader passes over, with its number.
TEST(Cli, MapCheck) {
  SampleDir s;
  EXPECT_EQ(runTirvol("map-check " + s.path("X100_DEMO_0521.mnu")).status, 0);
  writeFile(
      s.path("bad.mnu"),
      tirvol::w1251("[keys]\r\nвверх 0x10\r\nc=0\r\n[menu]\r\n Меню=0x100\r\n[frobs]\r\nx=1\r\n"));
  const CliRun r = runTirvol("map-check " + s.path("bad.mnu"));
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.out.find("2: "), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("3: "), std::string::npos);
  EXPECT_NE(r.out.find("5: "), std::string::npos);
  EXPECT_EQ(runTirvol("map-check /nonexistent.mnu").status, 3);
}

// Guards: a patch must read back as menus, and two patches of different keys combine into
// exactly what applying both gives; conflicting ones are refused with the offset.
TEST(Cli, ExplainAndCombine) {
  SampleDir s;
  writeFile(s.path("c.txt"), std::string("title kc Мои напоминания\n"));
  // Two keys pointed straight at another command each: every other key is encoded the same
  // way by both saves, so the patches differ only at their own key slots.
  writeFile(s.path("up.txt"), std::string("add kвверх p232352\ndelete p229376\n"));
  writeFile(s.path("i.txt"), std::string("add ki p232384\ndelete p229632\n"));
  const std::string base = "save " + s.image() + s.mapDir() + " --edits ";
  for (const char *name : {"c", "up", "i"})
    ASSERT_EQ(runTirvol(base + s.path(std::string(name) + ".txt") + " -o " +
                        s.path(std::string(name) + ".dif"))
                  .status,
              0);
  const CliRun explained = runTirvol("explain " + s.image() + " " + s.path("c.dif") + s.mapDir());
  ASSERT_EQ(explained.status, 0) << explained.err;
  EXPECT_NE(explained.out.find("Меню кнопки c"), std::string::npos) << explained.out;
  EXPECT_NE(explained.out.find("Заголовок: «Мои напоминания »"), std::string::npos);
  EXPECT_NE(explained.out.find("«Новое напоминание »"), std::string::npos);
  EXPECT_NE(explained.out.find("Меню кнопки л.софт"), std::string::npos);
  const CliRun direct = runTirvol("explain " + s.image() + " " + s.path("up.dif") + s.mapDir());
  EXPECT_NE(direct.out.find("Кнопка вверх (слот 0x20000): 0x38000 → 0x38BA0 «Тест дисплея»"),
            std::string::npos)
      << direct.out;

  ASSERT_EQ(
      runTirvol("combine " + s.path("up.dif") + " " + s.path("i.dif") + " -o " + s.path("both.dif"))
          .status,
      0);
  EXPECT_TRUE(std::filesystem::exists(s.path("both_cancel.dif")));
  ASSERT_EQ(
      runTirvol("apply " + s.image() + " " + s.path("both.dif") + " -o " + s.path("b.bin")).status,
      0);
  // Both changes, as one save of both edits gives them (applying the raw patches one after
  // the other would not: the second carries the first key's group unchanged).
  writeFile(s.path("both.txt"), std::string("add kвверх p232352\ndelete p229376\n"
                                            "add ki p232384\ndelete p229632\n"));
  ASSERT_EQ(runTirvol(base + s.path("both.txt") + " -o " + s.path("2.bin")).status, 0);
  EXPECT_EQ(readFile(s.path("b.bin")), readFile(s.path("2.bin")));
  ASSERT_EQ(runTirvol("apply " + s.path("b.bin") + " " + s.path("both_cancel.dif") + " -o " +
                      s.path("back.bin"))
                .status,
            0);
  EXPECT_EQ(readFile(s.path("back.bin")), readFile(s.image()));

  const CliRun conflict =
      runTirvol("combine " + s.path("c.dif") + " " + s.path("up.dif") + " -o " + s.path("x.dif"));
  EXPECT_EQ(conflict.status, 1);
  EXPECT_NE(conflict.err.find("по смещению 0x"), std::string::npos) << conflict.err;
  EXPECT_FALSE(std::filesystem::exists(s.path("x.dif")));
}

// Guards: the tests' process runner (one per platform) handing tirvol its arguments and its
// standard input other than as given: spaces, quotes, backslashes and Cyrillic letters in
// one argument, binary bytes (CR LF, NUL, Ctrl+Z) on standard input.
TEST(Cli, ArgumentsAndStandardInputArriveAsGiven) {
  SampleDir s;
  const std::string odd = s.path("папка с пробелом/\"кавычки\" и \\обратная\\ черта.bin");
  const CliRun missing = runProcess(TIRVOL_CLI_PATH, {"info", odd});
  EXPECT_EQ(missing.status, 3);
  EXPECT_EQ(missing.err, "tirvol: Файл не найден: " + odd + "\n");
  EXPECT_EQ(runProcess(TIRVOL_CLI_PATH, {"info", ""}).status, 3);
  const std::string cyrillic = s.path("образ с пробелом.bin");
  writeFile(cyrillic, readFile(s.image()));
  const CliRun found = runProcess(TIRVOL_CLI_PATH, {"info", cyrillic, "--map-dir", s.dir});
  EXPECT_EQ(found.status, 0) << found.err;
  EXPECT_EQ(found.out.rfind("Образ:\t" + cyrillic + "\nДлина:\t8388608\n", 0), 0u) << found.out;

  // The sample holds CR LF pairs, NUL and Ctrl+Z bytes: a text-mode stream would shorten it.
  const auto image = readFile(s.image());
  const std::string bytes(image.begin(), image.end());
  ASSERT_NE(bytes.find("\r\n"), std::string::npos);
  ASSERT_NE(bytes.find('\x1A'), std::string::npos);
  const CliRun piped = runTirvol("info -" + s.mapDir(), bytes);
  EXPECT_EQ(piped.status, 0) << piped.err;
  EXPECT_NE(piped.out.find("Длина:\t8388608\nВерсия:\tX100_DEMO_0521\n"), std::string::npos)
      << piped.out;
}

// Guards: an error or a note that a script's log cannot tell from another program's. Every
// line tirvol writes to standard error begins with "tirvol: ", whichever layer wrote it
// (the parser, the opening's messages, an edit line, a refused write), multi-line messages
// included; the help after a missing command stays as it is printed on standard output.
TEST(Cli, EveryErrorLineNamesTheProgram) {
  SampleDir s;
  writeFile(s.path("bad.txt"), std::string("renam m1 x\ndelete kвверх\n"));
  writeFile(s.path("taken.dif"), std::string("x"));
  const std::string calls[] = {
      "info " + s.path("missing.bin"),
      "tree " + s.image() + " --bogus",
      "tree " + s.image() + " --map-dir " + s.path("nowhere") + " --map " + s.path("no.mnu"),
      "tree " + s.image() + s.mapDir() + " --edits " + s.path("bad.txt"),
      "save " + s.image() + s.mapDir() + " -o " + s.path("taken.dif"),
      "sav " + s.image(),
      "help sav",
      "info",
  };
  for (const auto &call : calls) {
    SCOPED_TRACE(call);
    const CliRun r = runTirvol(call);
    ASSERT_FALSE(r.err.empty());
    std::istringstream lines(r.err);
    for (std::string line; std::getline(lines, line);)
      EXPECT_EQ(line.rfind("tirvol: ", 0), 0U) << line;
  }
  const CliRun none = runTirvol("");
  EXPECT_EQ(none.err.rfind("tirvol: не указана команда\n\n", 0), 0U) << none.err;
  EXPECT_NE(none.err.find("\nКоманды:\n"), std::string::npos) << none.err;
}

// Guards: a suggestion that sends the user to the wrong command, or one made for a word
// that is near no command at all.
TEST(Cli, UnknownCommandSuggestsTheNearest) {
  const struct {
    const char *typed;
    const char *said; // "" for no suggestion
  } rows[] = {
      {"sav", "«save»"},
      {"tre", "«tree»"},
      {"txets", "«texts»"},
      {"anlyse", "«analyse»"},
      {"mapcheck", "«map-check»"},
      {"expalin", "«explain»"},
      {"x", ""},
      {"frobnicate", ""},
      {"helpme", ""},
  };
  for (const auto &row : rows) {
    SCOPED_TRACE(row.typed);
    for (const std::string &call : {std::string(row.typed), "help " + std::string(row.typed)}) {
      const CliRun r = runTirvol(call);
      EXPECT_EQ(r.status, 2);
      const std::string unknown = "tirvol: неизвестная команда «" + std::string(row.typed) + "»";
      const std::string expected =
          *row.said ? unknown + " — может быть, " + row.said + "?\n" : unknown + "\n";
      EXPECT_EQ(r.err.substr(0, expected.size()), expected) << r.err;
    }
  }
  // help CMD is CMD --help, help alone the program's help.
  EXPECT_EQ(runTirvol("help save").out, runTirvol("save --help").out);
  EXPECT_EQ(runTirvol("help").out, runTirvol("--help").out);
  EXPECT_EQ(runTirvol("help save extra").status, 2);
}
