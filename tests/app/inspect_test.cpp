// Tooltips, the phone preview, drag and drop, and the skipped map lines in the status bar.
#include <gtest/gtest.h>

#include "ImageBuilder.h"
#include "ScriptedHost.h"
#include "app/Editor.h"
#include "app/inspect.h"
#include "sample/sample.h"
#include "text/cp1251.h"

using namespace tirvol;
using namespace tirvol::test;

namespace {

// An editor with the language already confirmed, so both trees are filled. The map is named after
// the sample's version and lies in the editor's folder, where it is found without a path being
// set. dir is declared first because members are initialised in declaration order and the editor's
// constructor uses it.
struct Sample {
  explicit Sample(const std::string &map = makeSampleMap())
      : dir(tempDir("inspect")), editor(host, dir) {
    writeFile(dir + "/s.bin", makeSampleImage());
    writeFile(dir + "/" + sampleVersion() + ".mnu", map);
    editor.startUp(dir + "/s.bin");
    editor.confirmLanguage();
  }
  // The key must exist, since the result of find is dereferenced at once. Tree keys are in cp1251,
  // hence the conversion.
  Node &node(const std::string &utf8Key) { return *editor.model.lmenu.find(w1251(utf8Key)); }
  const Node *resource(const std::string &key) { return editor.model.tMenu.find(key); }
  std::string dir;
  ScriptedHost host;
  Editor editor;
};

std::vector<std::string> itemKeys(const Node &key) {
  std::vector<std::string> out;
  for (const Node *c : key.children)
    out.push_back(c->key);
  return out;
}

} // namespace

TEST(Tooltip, NamesTheAddressWhatLiesThereAndItsBytes) {
  Sample s;
  const auto &fw = s.editor.fw;
  const auto &model = s.editor.model;
  // An item that opens a menu (Телефонная книга, under л.софт).
  const std::string menu = nodeTooltip(fw, model, s.node("m262368"));
  EXPECT_NE(menu.find("Адрес: 0x400E0"), std::string::npos) << menu;
  EXPECT_NE(menu.find("Меню, пунктов: "), std::string::npos);
  EXPECT_NE(menu.find("C8 00 00 00"), std::string::npos);
  // A command, and a key node with its slot.
  const std::string command = nodeTooltip(fw, model, *model.tMenu.find("p229632"));
  EXPECT_NE(command.find("Команда"), std::string::npos) << command;
  // A key node has two addresses: the slot at 0x20030, and the menu at 0x40000 that it leads to.
  const std::string key = nodeTooltip(fw, model, s.node("kл.софт"));
  EXPECT_NE(key.find("Слот кнопки: 0x20030"), std::string::npos) << key;
  EXPECT_NE(key.find("Адрес: 0x40000"), std::string::npos);
  // The group node "m" stands for no address, so its tooltip is empty.
  EXPECT_EQ(nodeTooltip(fw, model, *model.tMenu.find("m")), "");
}

TEST(Preview, ListsTheSelectedKeysMenuAsThePhoneDoes) {
  Sample s;
  auto &tree = s.editor.model.lmenu;
  // Nothing is selected yet, so there is no key whose menu could be shown.
  EXPECT_FALSE(phonePreview(s.editor.model).valid);
  // Selecting an item previews the whole menu of its key and marks that item's row.
  tree.select(&s.node("m231936"));
  auto p = phonePreview(s.editor.model);
  ASSERT_TRUE(p.valid);
  EXPECT_EQ(p.keyName, "c");
  EXPECT_EQ(p.title, "Напоминания");
  EXPECT_EQ(p.items,
            (std::vector<std::string>{"Новое напоминание", "Все напоминания", "Удалить все"}));
  EXPECT_EQ(p.selected, 1);
  s.editor.pressKey(&s.node("m231936"), KeyCommand::Up);
  p = phonePreview(s.editor.model);
  EXPECT_EQ(p.items[0], "Все напоминания");
  EXPECT_EQ(p.selected, 0);
  // With the key node itself selected no item is marked, which -1 expresses.
  tree.select(&s.node("ki"));
  p = phonePreview(s.editor.model);
  EXPECT_EQ(p.title, "");
  EXPECT_EQ(p.selected, -1);
}

TEST(DragAndDrop, MovesLikeRepeatedKeysAndAddsLikeADoubleClick) {
  Sample s;
  Node &key = s.node("kвлево");
  const auto before = itemKeys(key);
  // The drag crosses three rows but is a single undo step, so the two undos below take back both
  // drags.
  s.editor.dragItemTo(&s.node("m232192"), 0); // the last of four to the top
  EXPECT_EQ(itemKeys(key), (std::vector<std::string>{"m232192", "m232096", "m232128", "m232160"}));
  EXPECT_EQ(s.editor.model.lmenu.selected()->key, "m232192");
  s.editor.dragItemTo(&s.node("m232192"), 99); // past the end stops at the end
  EXPECT_EQ(itemKeys(key).back(), "m232192");
  ASSERT_TRUE(s.editor.undo());
  ASSERT_TRUE(s.editor.undo());
  EXPECT_EQ(itemKeys(key), before);
  Node &up = s.node("kвверх");
  s.editor.addResource(s.resource("p232352"), &s.node("kвверх"));
  s.editor.dragItemTo(&s.node("p229376"), 1); // "p" items do not move
  // The added "p232352" appears under the key as "m232352", after the item that was already there.
  EXPECT_EQ(itemKeys(up), (std::vector<std::string>{"p229376", "m232352"}));
  ASSERT_TRUE(s.editor.undo());

  // Dropped on an item, the resource goes to the end of that item's key, not next to the item.
  EXPECT_TRUE(s.editor.addResource(s.resource("p232352"), &s.node("m232128")));
  EXPECT_EQ(itemKeys(key).back(), "m232352");
  EXPECT_FALSE(s.editor.addResource(s.resource("p232352"), &s.node("kвлево"))); // already there
  // One undo is enough to restore the list, so the refused second add left no step of its own.
  ASSERT_TRUE(s.editor.undo());
  EXPECT_EQ(itemKeys(key), before);
}

TEST(StatusBar, SaysHowManyMapLinesWereSkipped) {
  Sample clean;
  EXPECT_EQ(clean.editor.form.status[0], "Комментарий");
  EXPECT_TRUE(clean.editor.form.statusTooltip.empty());
  // The first line has no equals sign and the second has the value 0; both are skipped, while the
  // section header is not counted.
  Sample broken(makeSampleMap() + w1251("\r\n[keys]\r\nбез равенства\r\nнуль=0\r\n"));
  EXPECT_EQ(broken.editor.form.status[0], "Пропущено строк карты: 2");
  EXPECT_NE(broken.editor.form.statusTooltip.find("без равенства"), std::string::npos);
}
