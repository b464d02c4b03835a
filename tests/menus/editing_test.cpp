#include <gtest/gtest.h>

#include "ScriptedHost.h"
#include "menus/editing.h"
#include "text/cp1251.h"

using namespace tirvol;
using tirvol::test::ScriptedHost;

namespace {

// Two keys: "л.софт > Меню" with three items (the last one loaded straight from the slot, a
// "p" command), and "вверх" with a single item; resources under "m" (nested) and "p".
struct World {
  World() {
    Tree &l = model.lmenu;
    l.addRoot("k" + w1251("л.софт"), w1251("л.софт > Меню"), 0x100);
    l.addChild("k" + w1251("л.софт"), "m1", "A", std::string("1A2B,01"));
    l.addChild("k" + w1251("л.софт"), "m2", "B", 22);
    l.addChild("k" + w1251("л.софт"), "p3", "C");
    l.addRoot("k" + w1251("вверх"), w1251("вверх"), 0x200);
    l.addChild("k" + w1251("вверх"), "m4", "D");

    Tree &t = model.tMenu;
    t.addRoot("m", w1251("Меню и их пункты"));
    t.addRoot("p", w1251("Прочие комманды"));
    t.addChild("m", "m100", "Menu100", std::string("10,FF"));
    t.addChild("m100", "m200", "Menu200");
    t.addChild("m200", "m300", "Menu300", std::string("20,01"));
    t.addChild("p", "p4096", w1251("Будильник"), std::string("30,02"));
    t.addChild("p", "p2", "B again");
  }

  std::vector<std::string> childKeys(const std::string &key) {
    std::vector<std::string> out;
    for (const Node *c : model.lmenu.find(key)->children)
      out.push_back(c->key);
    return out;
  }
  void selectL(const std::string &key) { model.lmenu.select(model.lmenu.find(key)); }
  void selectT(const std::string &key) { model.tMenu.select(model.tMenu.find(key)); }

  Model model;
  ScriptedHost host;
  const std::string soft = "k" + w1251("л.софт");
  const std::string up = "k" + w1251("вверх");
};

class Editing : public ::testing::Test, public World {};

struct MoveCase {
  const char *name;
  const char *selected;
  int code;
  std::vector<std::string> order;
};

TEST_F(Editing, KeysMoveOnlyMItemsAmongTheirSiblings) {
  const MoveCase cases[] = {
      {"second up (keypad +)", "m2", VK_ADD, {"m2", "m1", "p3"}},
      {"second up (OEM +)", "m2", VK_OEM_PLUS, {"m2", "m1", "p3"}},
      {"first down (keypad -)", "m1", VK_SUBTRACT, {"m2", "m1", "p3"}},
      {"second down (OEM -) past a p item", "m2", VK_OEM_MINUS, {"m1", "p3", "m2"}},
      {"first up: nothing above", "m1", VK_ADD, {"m1", "m2", "p3"}},
      {"p item up: p items do not move", "p3", VK_ADD, {"m1", "m2", "p3"}},
      {"p item delete key: ignored", "p3", VK_DELETE, {"m1", "m2", "p3"}},
      {"other code", "m2", 65, {"m1", "m2", "p3"}},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    World fresh;
    fresh.selectL(c.selected);
    lmenu_KeyUp(fresh.model, fresh.host, c.code);
    EXPECT_EQ(fresh.childKeys(soft), c.order);
    ASSERT_NE(fresh.model.lmenu.selected(), nullptr);
    EXPECT_EQ(fresh.model.lmenu.selected()->key, c.selected);
    EXPECT_TRUE(fresh.host.messages.empty());
  }
}

TEST_F(Editing, MovedItemKeepsTextAndTag) {
  selectL("m2");
  lmenu_KeyUp(model, host, VK_ADD);
  const Node *moved = model.lmenu.find("m2");
  ASSERT_NE(moved, nullptr);
  EXPECT_EQ(moved->text, "B");
  ASSERT_NE(tagNumber(moved->tag), nullptr);
  EXPECT_EQ(*tagNumber(moved->tag), 22);
  EXPECT_EQ(model.lmenu.selected(), moved);
  EXPECT_EQ(moved->parent, model.lmenu.find(soft));

  selectL("m2");
  lmenu_KeyUp(model, host, VK_SUBTRACT);
  ASSERT_NE(tagText(model.lmenu.find("m1")->tag), nullptr);
  EXPECT_EQ(*tagText(model.lmenu.find("m1")->tag), "1A2B,01");
  EXPECT_EQ(childKeys(soft), (std::vector<std::string>{"m1", "m2", "p3"}));
}

TEST_F(Editing, KeysDoNothingOnKeyNodesOrWithoutSelection) {
  selectL(soft);
  for (int code : {VK_DELETE, VK_ADD, VK_SUBTRACT})
    lmenu_KeyUp(model, host, code);
  model.lmenu.select(nullptr);
  for (int code : {VK_DELETE, VK_ADD, VK_SUBTRACT})
    lmenu_KeyUp(model, host, code);
  deleteItem(model, host);
  EXPECT_EQ(model.lmenu.size(), 6u);
  EXPECT_EQ(model.lmenu.roots().front()->key, soft);
  EXPECT_TRUE(host.messages.empty());
}

TEST_F(Editing, DeleteRemovesAnyItemButTheLast) {
  selectL("m1");
  lmenu_KeyUp(model, host, VK_DELETE);
  EXPECT_FALSE(model.lmenu.contains("m1"));

  selectL("p3"); // the popup deletes "p" items too
  deleteItem(model, host);
  EXPECT_EQ(childKeys(soft), std::vector<std::string>{"m2"});
  EXPECT_TRUE(host.messages.empty());

  for (const char *only : {"m2", "m4"}) {
    SCOPED_TRACE(only);
    host.messages.clear();
    selectL(only);
    lmenu_KeyUp(model, host, VK_DELETE);
    deleteItem(model, host);
    EXPECT_TRUE(model.lmenu.contains(only));
    ASSERT_EQ(host.messages.size(), 2u);
    EXPECT_EQ(host.messages[0].text, "Перед удалением последнего пункта добавьте другой.");
    EXPECT_EQ(host.messages[0].caption, "");
    EXPECT_EQ(host.messages[0].icon, Icon::None);
  }
}

struct TitleCase {
  const char *name;
  const char *keyText; // UTF-8
  const char *editor;  // what the in-place editor shows
  const char *typed;
  const char *result;
};

TEST_F(Editing, TitleEditWorksOnThePartBehindTheArrow) {
  const TitleCase cases[] = {
      {"rename title", "л.софт > Меню", "Меню", "Игры", "л.софт > Игры"},
      {"empty title drops the arrow", "л.софт > Меню", "Меню", "", "л.софт"},
      {"no title yet", "вверх", "", "Игры", "вверх > Игры"},
      {"no title, none typed", "вверх", "", "", "вверх"},
      {"title with spaces", "вниз > a", "a", " b  c ", "вниз >  b  c "},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    Model m;
    Node *key = m.lmenu.addRoot("kx", w1251(c.keyText), 0x10);
    m.lmenu.addChild("kx", "m1", "A");
    m.lmenu.addRoot("ky", "other", 0x20);
    m.lmenu.select(m.lmenu.find("ky"));

    EXPECT_FALSE(lmenu_RightClick(m, key)); // no popup over a key node
    EXPECT_EQ(m.lmenu.selected(), key);     // the editor opens on the key under the pointer
    const TitleEdit edit = beginTitleEdit(m, *key);
    EXPECT_EQ(edit.title, w1251(c.editor));
    EXPECT_EQ(key->text, w1251(c.keyText)); // the tree keeps the full text meanwhile
    endLabelEdit(m, edit.keyName, w1251(c.typed));
    EXPECT_EQ(key->text, w1251(c.result));
  }
}

TEST_F(Editing, RightClickOnItemsShowsThePopupAndRenameStoresTextAsTyped) {
  EXPECT_FALSE(lmenu_RightClick(model, nullptr));
  Node *item = model.lmenu.find("m2");
  model.lmenu.select(item);
  EXPECT_TRUE(lmenu_RightClick(model, item));
  EXPECT_TRUE(lmenu_RightClick(model, model.lmenu.find("p3")));
  EXPECT_EQ(model.lmenu.selected(), item); // the popup acts on the selection
  endLabelEdit(model, "", "  new name ");
  EXPECT_EQ(item->text, "  new name ");
  endLabelEdit(model, "", "");
  EXPECT_EQ(item->text, "");
}

TEST_F(Editing, DoubleClickAddsTheResourceAtTheEndOfTheSelectedKeysMenu) {
  selectL(up);
  selectT("p4096");
  EXPECT_TRUE(tMenu_DblClick(model));
  EXPECT_EQ(childKeys(up), (std::vector<std::string>{"m4", "m4096"}));
  const Node *added = model.lmenu.find("m4096");
  EXPECT_EQ(added->text, w1251("Будильник"));
  ASSERT_NE(tagText(added->tag), nullptr);
  EXPECT_EQ(*tagText(added->tag), "30,02");
  EXPECT_EQ(model.lmenu.selected(), model.lmenu.find(up)); // the new node is not selected

  // Once there, it is not added again, to this key or to another.
  EXPECT_FALSE(tMenu_DblClick(model));
  selectL("m1");
  EXPECT_FALSE(tMenu_DblClick(model));
  EXPECT_EQ(childKeys(up), (std::vector<std::string>{"m4", "m4096"}));

  // With an item selected the resource still goes to the end of that item's key; a deep
  // submenu is added like any other.
  selectL("m1");
  selectT("m300");
  EXPECT_TRUE(tMenu_DblClick(model));
  EXPECT_EQ(childKeys(soft), (std::vector<std::string>{"m1", "m2", "p3", "m300"}));
  EXPECT_EQ(*tagText(model.lmenu.find("m300")->tag), "20,01");
}

TEST_F(Editing, DoubleClickIgnoresRootsDuplicatesAndMissingSelections) {
  const std::size_t before = model.lmenu.size();
  selectL(up);
  for (const char *root : {"m", "p"}) {
    selectT(root);
    EXPECT_FALSE(tMenu_DblClick(model)) << root;
  }
  selectT("p2"); // "m2" is loaded already, under another key
  EXPECT_FALSE(tMenu_DblClick(model));
  EXPECT_EQ(model.lmenu.find("m2")->text, "B");

  model.lmenu.select(nullptr);
  selectT("m100");
  EXPECT_FALSE(tMenu_DblClick(model));
  model.tMenu.select(nullptr);
  selectL(up);
  EXPECT_FALSE(tMenu_DblClick(model));
  EXPECT_EQ(model.lmenu.size(), before);

  Model empty;
  empty.lmenu.addRoot("kx", "x", 1);
  empty.lmenu.select(empty.lmenu.find("kx"));
  EXPECT_FALSE(tMenu_DblClick(empty));
}

} // namespace
