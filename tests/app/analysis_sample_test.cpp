// The analysis on the demonstration image without its map, and the map it writes read back.
#include <gtest/gtest.h>

#include <map>

#include "ImageBuilder.h"
#include "ScriptedHost.h"
#include "app/Editor.h"
#include "core/bytes.h"
#include "sample/sample.h"
#include "text/cp1251.h"

using namespace tirvol;
using namespace tirvol::test;

namespace {

struct SampleRun {
  explicit SampleRun(const std::string &dir, const std::string &map) : editor(host, dir) {
    editor.model.mapPath = map;
    editor.startUp(dir + "/s.bin");
    editor.confirmLanguage();
  }
  ScriptedHost host;
  Editor editor;
};

// Each key's slot and the address of the menu or command it opens.
std::map<std::string, std::pair<std::int32_t, std::int64_t>> keyTargets(const Editor &e) {
  std::map<std::string, std::pair<std::int32_t, std::int64_t>> out;
  for (const Node *k : e.model.lmenu.roots()) {
    const std::int32_t slot = *tagNumber(k->tag);
    out[k->key] = {slot, static_cast<std::uint32_t>(*readBE32(e.fw.bin, slot))};
  }
  return out;
}

} // namespace

TEST(AnalysisOfTheSample, FindsMenusCommandsAndKeysAndItsMapReadsBack) {
  const std::string dir = tempDir("analyse");
  writeFile(dir + "/s.bin", makeSampleImage());
  writeFile(dir + "/own.mnu", makeSampleMap());

  SampleRun found(dir, dir + "/none.mnu");
  auto &e = found.editor;
  e.analyse();
  EXPECT_EQ(e.form.analysisCaption(), "Сохранить mnu");
  const Node *f = e.model.tMenu.find("f");
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(f->text, w1251("Найденные ресурсы"));
  EXPECT_FALSE(f->children.empty());
  const Node *p = e.model.tMenu.find("p");
  ASSERT_NE(p, nullptr);
  std::vector<std::string> commands;
  for (const Node *c : p->children)
    commands.push_back(cp1251ToUtf8(c->text));
  for (const char *title : {"Календарь", "Wap браузер", "Меню телефонов", "Главное меню телефона"})
    EXPECT_NE(std::find(commands.begin(), commands.end(), title), commands.end()) << title;
  ASSERT_EQ(e.model.lmenu.roots().size(), 8u);

  e.writeFoundMap(dir + "/found.mnu");
  ASSERT_EQ(e.lastMapWritten(), dir + "/found.mnu");

  SampleRun own(dir, dir + "/own.mnu");
  SampleRun again(dir, dir + "/found.mnu");
  // The same eight keys at the same slots, each opening the same menu or command: with the
  // hand-made map the key menus are decoded item by item; the analysis records each key's
  // target as one resource, which the reloaded map then gives as the key's single item.
  const auto ownKeys = keyTargets(own.editor);
  EXPECT_EQ(ownKeys, keyTargets(again.editor));
  for (const Node *k : again.editor.model.lmenu.roots()) {
    SCOPED_TRACE(cp1251ToUtf8(k->key));
    ASSERT_EQ(k->children.size(), 1u);
    EXPECT_EQ(keyAddress(k->children[0]->key), ownKeys.at(k->key).second);
  }
}

// "Сохранить mnu" over the version's map: the old map is kept, and the status bar says which
// file was written and where the old one went.
TEST(AnalysisOfTheSample, WritingOverAMapSaysWhereTheOldOneWent) {
  const std::string dir = tempDir("analyse-bak");
  writeFile(dir + "/s.bin", makeSampleImage());
  const std::string map = dir + "/" + sampleVersion() + ".mnu";
  writeFile(map, std::string_view("edited by hand"));
  SampleRun run(dir, dir + "/none.mnu");
  auto &e = run.editor;
  e.analyse();
  run.host.askAnswers = {true};
  e.writeFoundMap();
  ASSERT_EQ(e.lastMapWritten(), map);
  EXPECT_EQ(e.form.done, "Записана карта: " + sampleVersion() + ".mnu в " +
                             map.substr(0, map.rfind('/')) + ", прежняя — " + sampleVersion() +
                             ".mnu.bak");
  EXPECT_EQ(e.form.doneTooltip, map + "\n" + map + ".bak");
  const auto kept = readFile(map + ".bak");
  EXPECT_EQ(std::string(kept.begin(), kept.end()), "edited by hand");

  e.writeFoundMap(); // No to the question: nothing written, and the panel says so
  EXPECT_EQ(e.form.done, "Карта ресурсов не записана");
  EXPECT_EQ(readFile(map + ".bak"), kept);
}
