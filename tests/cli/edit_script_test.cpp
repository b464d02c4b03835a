// The edit script's `save PATH` and `analyse` lines, and the notes that say why an edit did
// nothing.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "CliRun.h"

using namespace tirvol;
using namespace tirvol::test;

namespace {

std::string script(const SampleDir &s, const std::string &name, const std::string &text) {
  const std::string path = s.path(name);
  writeFile(path, text);
  return path;
}

// The found resources ("f") of a `tree --json`.
nlohmann::json found(const std::string &treeJson) {
  const auto tree = nlohmann::json::parse(treeJson);
  for (const auto &root : tree["tMenu"])
    if (root["key"] == "f")
      return root["children"];
  return nlohmann::json::array();
}

} // namespace

// "Анализ" after "Сохранить" in one session finds what it finds on the untouched image, and
// the map it then writes reads back with no line rejected.
TEST(EditScript, SaveThenAnalyseSeesTheImageAsOpened) {
  SampleDir s;
  const CliRun plain = runTirvol("tree " + s.image() + s.mapDir() + " --analyse --json");
  ASSERT_EQ(plain.status, 0) << plain.err;
  ASSERT_FALSE(found(plain.out).empty());

  const std::string edits = script(
      s, "e.txt", "rename m231936 Все мои напоминания\nsave " + s.path("a.dif") + "\nanalyse\n");
  const CliRun edited = runTirvol("tree " + s.image() + s.mapDir() + " --json --edits " + edits);
  ASSERT_EQ(edited.status, 0) << edited.err;
  EXPECT_EQ(found(edited.out), found(plain.out));
  EXPECT_FALSE(readFile(s.path("a.dif")).empty());
  EXPECT_FALSE(readFile(s.path("a_cancel.dif")).empty());

  // The script saves a.dif again: --force answers the overwrite question.
  const CliRun map = runTirvol("analyse " + s.image() + s.mapDir() + " --force --edits " + edits +
                               " -o " + s.path("found.mnu"));
  ASSERT_EQ(map.status, 0) << map.err;
  const CliRun check = runTirvol("map-check " + s.path("found.mnu"));
  EXPECT_EQ(check.status, 0) << check.out;
  EXPECT_EQ(check.out, "");
}

// A second save after more edits writes what one save of the current tree writes.
TEST(EditScript, EachSaveOfASessionWritesWhatOneSaveWrites) {
  SampleDir s;
  const std::string twice = script(s, "twice.txt",
                                   "rename m231936 A\nsave " + s.path("first.dif") +
                                       "\nrename m232000 B\nsave " + s.path("second.dif") + "\n");
  ASSERT_EQ(runTirvol("tree " + s.image() + s.mapDir() + " --edits " + twice).status, 0);
  const std::string once = script(s, "once.txt", "rename m231936 A\nrename m232000 B\n");
  const CliRun r =
      runTirvol("save " + s.image() + s.mapDir() + " --edits " + once + " -o " + s.path("one.dif"));
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(readFile(s.path("second.dif")), readFile(s.path("one.dif")));
  EXPECT_EQ(readFile(s.path("second_cancel.dif")), readFile(s.path("one_cancel.dif")));
}

// `save NAME.bin` writes the whole image, as the dialog's answer would.
TEST(EditScript, SaveToABinNameWritesTheWholeImage) {
  SampleDir s;
  const std::string edits =
      script(s, "e.txt", "rename m231936 A\nsave " + s.path("whole.bin") + "\n");
  ASSERT_EQ(runTirvol("tree " + s.image() + s.mapDir() + " --edits " + edits).status, 0);
  const CliRun r =
      runTirvol("save " + s.image() + s.mapDir() + " --edits " +
                script(s, "r.txt", "rename m231936 A\n") + " -o " + s.path("direct.bin"));
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(readFile(s.path("whole.bin")), readFile(s.path("direct.bin")));
  EXPECT_NE(readFile(s.path("whole.bin")), readFile(s.image()));
}

// A save line that fails does not stop the script, and the command does not end as success.
TEST(EditScript, AFailedSaveLineGoesOnButSetsTheStatus) {
  SampleDir s;
  writeFile(s.path("taken.dif"), std::string_view("x"));
  const std::string edits =
      script(s, "e.txt", "rename m231936 A\nsave " + s.path("taken.dif") + "\nrename m232000 B\n");
  const CliRun declined = runTirvol("tree " + s.image() + s.mapDir() + " --edits " + edits);
  EXPECT_EQ(declined.status, 1);
  EXPECT_NE(declined.err.find("Файл существует. Переписать? Нет"), std::string::npos);
  EXPECT_NE(declined.out.find("m232000\tB\t"), std::string::npos); // the script went on
  const auto taken = readFile(s.path("taken.dif"));
  EXPECT_EQ(std::string(taken.begin(), taken.end()), "x");

  // No file, or standard output for what is always more than one file: wrong usage.
  for (const char *line : {"save\n", "save -\n"}) {
    const CliRun usage =
        runTirvol("tree " + s.image() + s.mapDir() + " --edits " + script(s, "u.txt", line));
    EXPECT_EQ(usage.status, 2) << line;
    EXPECT_NE(usage.err.find("u.txt:1: save"), std::string::npos) << usage.err;
  }
}

// Every refused edit says why on standard error as a "tirvol:" note, never as one of the
// window's messages; the script goes on and ends with status 0.
TEST(EditScript, RefusedEditsSayWhyInNotesOutsideTheMessages) {
  SampleDir s;
  const std::string edits = script(s, "e.txt",
                                   "add ki m262640\n"
                                   "add kвверх p229376\n"
                                   "add kc p232352\n"
                                   "add kc p232352\n"
                                   "up m231904\n"
                                   "delete kc\n"
                                   "title m231904 x\n"
                                   "key p229376 46\n");
  const CliRun r = runTirvol("tree " + s.image() + s.mapDir() + " --json --edits " + edits);
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "tirvol: «Вызовы» уже есть в меню кнопки «л.софт»\n"
                   "tirvol: «Календарь» уже есть в меню кнопки «вверх»\n"
                   "tirvol: «Тест дисплея» уже есть в меню кнопки «c»\n"
                   "tirvol: Пункт уже первый в меню\n"
                   "tirvol: Кнопку удалить нельзя: удаляются пункты её меню\n"
                   "tirvol: Заголовок есть у меню кнопки, а не у пункта\n"
                   "tirvol: Этот пункт взят прямо из слота кнопки и не перемещается\n");
  const auto tree = nlohmann::json::parse(r.out);
  EXPECT_TRUE(tree["messages"].empty());
  for (const auto &key : tree["lmenu"]) {
    if (key["key"] == "ki" || key["key"] == "kвверх") {
      EXPECT_EQ(key["children"].size(), 1u) << key["key"];
    } else if (key["key"] == "kc") {
      EXPECT_EQ(key["children"].size(), 4u); // the command added once
    }
  }
  EXPECT_EQ(runTirvol("tree -q " + s.image() + s.mapDir() + " --edits " + edits).err, "");
}
