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
  // The items cover the three tag states: "m1" carries text, "m2" a number, and "p3" and "m4"
  // nothing. Resource "p2" shares address 2 with item "m2", which the duplicate check relies on.
  // Nothing is selected here, so a later selection comes from the edit under test.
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

  // The key must be in the tree, since the result of find is dereferenced at once.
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
  // Members are initialised before the constructor body runs, and these two strings must match the
  // root keys built there, or lookups through them find nothing.
  const std::string soft = "k" + w1251("л.софт");
  const std::string up = "k" + w1251("вверх");
};

// GoogleTest builds a new fixture for every test, so edits in one test never reach another.
class Editing : public ::testing::Test, public World {};

struct MoveCase {
  const char *name;
  const char *item;
  Direction direction;
  std::vector<std::string> order;
  const char *why; // "" when the move runs
};

TEST_F(Editing, OnlyMItemsMoveAmongTheirSiblings) {
  const MoveCase cases[] = {
      {"second up", "m2", Direction::Up, {"m2", "m1", "p3"}, ""},
      {"first down", "m1", Direction::Down, {"m2", "m1", "p3"}, ""},
      {"second down past a p item", "m2", Direction::Down, {"m1", "p3", "m2"}, ""},
      {"first up: nothing above",
       "m1",
       Direction::Up,
       {"m1", "m2", "p3"},
       "Пункт уже первый в меню"},
      {"p item: loaded from the slot, does not move",
       "p3",
       Direction::Up,
       {"m1", "m2", "p3"},
       "Этот пункт взят прямо из слота кнопки и не перемещается"},
      {"key node",
       "k",
       Direction::Down,
       {"m1", "m2", "p3"},
       "Кнопки не перемещаются: перемещаются пункты их меню"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    World fresh;
    Node *item =
        std::string(c.item) == "k" ? fresh.model.lmenu.find(soft) : fresh.model.lmenu.find(c.item);
    const Outcome outcome = moveItem(fresh.model, *item, c.direction);
    EXPECT_EQ(outcome.text, c.why);
    EXPECT_EQ(fresh.childKeys(soft), c.order);
    if (outcome) {
      ASSERT_NE(fresh.model.lmenu.selected(), nullptr);
      EXPECT_EQ(fresh.model.lmenu.selected()->key, c.item);
    }
    EXPECT_TRUE(fresh.host.messages.empty());
  }
}

TEST_F(Editing, MovedItemKeepsTextAndTagAndMovesToAnIndexStepByStep) {
  // The list goes from m1, m2, p3 to m2, m1, p3.
  ASSERT_TRUE(moveItem(model, *model.lmenu.find("m2"), Direction::Up));
  const Node *moved = model.lmenu.find("m2");
  ASSERT_NE(moved, nullptr);
  EXPECT_EQ(moved->text, "B");
  // The pointer from tagNumber is null for a tag of another type, so it is asserted before being
  // dereferenced.
  ASSERT_NE(tagNumber(moved->tag), nullptr);
  EXPECT_EQ(*tagNumber(moved->tag), 22);
  EXPECT_EQ(model.lmenu.selected(), moved);
  EXPECT_EQ(moved->parent, model.lmenu.find(soft));

  // This puts the order back and shifts "m1" as the neighbour, whose text tag must survive as
  // well.
  ASSERT_TRUE(moveItem(model, *model.lmenu.find("m2"), Direction::Down));
  ASSERT_NE(tagText(model.lmenu.find("m1")->tag), nullptr);
  EXPECT_EQ(*tagText(model.lmenu.find("m1")->tag), "1A2B,01");
  EXPECT_EQ(childKeys(soft), (std::vector<std::string>{"m1", "m2", "p3"}));

  EXPECT_TRUE(moveItemTo(model, *model.lmenu.find("m1"), 99)); // past the end: to the end
  EXPECT_EQ(childKeys(soft), (std::vector<std::string>{"m2", "p3", "m1"}));
  // Index 0 brings "m1" back from the end in one call, past both "m2" and "p3".
  EXPECT_TRUE(moveItemTo(model, *model.lmenu.find("m1"), 0));
  EXPECT_EQ(childKeys(soft), (std::vector<std::string>{"m1", "m2", "p3"}));
  // The rule against moving "p" items holds for a direct index too, not just for single steps.
  EXPECT_FALSE(moveItemTo(model, *model.lmenu.find("p3"), 0));
  EXPECT_EQ(childKeys(soft), (std::vector<std::string>{"m1", "m2", "p3"}));
}

TEST_F(Editing, DeleteRemovesAnyItemButTheLastAndSelectsWhatTookItsPlace) {
  ASSERT_TRUE(deleteItem(model, *model.lmenu.find("m1")));
  EXPECT_FALSE(model.lmenu.contains("m1"));
  EXPECT_EQ(model.lmenu.selected(), model.lmenu.find("m2")); // the next one moved up

  ASSERT_TRUE(deleteItem(model, *model.lmenu.find("p3"))); // "p" items too
  EXPECT_EQ(childKeys(soft), std::vector<std::string>{"m2"});
  EXPECT_EQ(model.lmenu.selected(), model.lmenu.find("m2")); // the last gone: the one above

  for (const char *only : {"m2", "m4"}) {
    SCOPED_TRACE(only);
    const Outcome outcome = deleteItem(model, *model.lmenu.find(only));
    EXPECT_EQ(outcome.status, Status::Refused);
    EXPECT_TRUE(model.lmenu.contains(only));
    // The text the editor says in a message box.
    EXPECT_EQ(outcome.text, kLastItemStays);
    EXPECT_EQ(outcome.text, "Перед удалением последнего пункта добавьте другой.");
  }

  const Outcome key = deleteItem(model, *model.lmenu.find(soft));
  EXPECT_EQ(key.text, "Кнопку удалить нельзя: удаляются пункты её меню");
  EXPECT_FALSE(canDelete(model, model.tMenu.find("m100"))); // not a node of the key tree
  EXPECT_FALSE(canDelete(model, nullptr));
}

struct TitleCase {
  const char *name;
  const char *keyText; // UTF-8
  const char *editor;  // what the in-place editor shows
  const char *typed;
  const char *result;
};

// The key's text is one string, "name > title". Each row opens the title for editing, stores what
// was typed and expects the name part to stay as it was.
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
    // The node key "kx" stays fixed while its text changes, so the pointer and the child link
    // remain usable through the edits.
    Node *key = m.lmenu.addRoot("kx", w1251(c.keyText), 0x10);
    m.lmenu.addChild("kx", "m1", "A");
    const std::string editor = beginTitleEdit(m, *key);
    EXPECT_EQ(editor, w1251(c.editor));
    EXPECT_EQ(key->text, w1251(c.keyText)); // the tree keeps the full text meanwhile
    // With " b  c " typed, the separator's own space is followed by the typed one, giving two
    // spaces after the arrow: spaces are not trimmed.
    EXPECT_TRUE(setTitle(m, *key, w1251(c.typed)));
    EXPECT_EQ(key->text, w1251(c.result));
    // Renaming a key is the same title edit, whatever edit ran before on another key.
    setTitle(m, *key, w1251(c.editor));
    // In the row where the editor and the typed text are both empty there is nothing to change, so
    // rename's answer is not insisted on there. The text is still checked.
    EXPECT_TRUE(rename(m, *key, w1251(c.typed)) || std::string(c.editor) == c.typed);
    EXPECT_EQ(key->text, w1251(c.result));
  }
}

TEST_F(Editing, RenameStoresAnItemsTextAsTypedAndTitlesBelongToKeys) {
  Node *item = model.lmenu.find("m2");
  EXPECT_TRUE(rename(model, *item, "  new name "));
  EXPECT_EQ(item->text, "  new name ");
  EXPECT_TRUE(rename(model, *item, ""));
  EXPECT_EQ(item->text, "");
  EXPECT_EQ(setTitle(model, *item, "x").text, "Заголовок есть у меню кнопки, а не у пункта");
  EXPECT_EQ(item->text, "");
}

TEST_F(Editing, AddPutsTheResourceAtTheEndOfTheTargetsKeyMenu) {
  // The resource key "p4096" becomes item key "m4096": the address is kept and the prefix changes,
  // as itemKeyFor does it. Text and tag are carried over too.
  ASSERT_TRUE(addResource(model, *model.tMenu.find("p4096"), *model.lmenu.find(up)));
  EXPECT_EQ(childKeys(up), (std::vector<std::string>{"m4", "m4096"}));
  const Node *added = model.lmenu.find("m4096");
  EXPECT_EQ(added->text, w1251("Будильник"));
  ASSERT_NE(tagText(added->tag), nullptr);
  EXPECT_EQ(*tagText(added->tag), "30,02");
  EXPECT_EQ(model.lmenu.selected(), nullptr); // the new node is not selected

  // With an item as target the resource goes to the end of that item's key; a deep submenu
  // is added like any other.
  ASSERT_TRUE(addResource(model, *model.tMenu.find("m300"), *model.lmenu.find("m1")));
  // The target "m1" is first in its list, yet the new item lands after "p3", so the target picks
  // the key and not the position.
  EXPECT_EQ(childKeys(soft), (std::vector<std::string>{"m1", "m2", "p3", "m300"}));
  EXPECT_EQ(*tagText(model.lmenu.find("m300")->tag), "20,01");
}

struct AddRefusal {
  const char *name;
  const char *resource;
  bool upKey; // target: "вверх" (else "л.софт")
  const char *why;
};

TEST_F(Editing, AddRefusesGroupsAndWhatAMenuListsAlreadyAndSaysWhy) {
  model.tMenu.addChild("p", "p3", "C again"); // the command "л.софт" loaded from its slot
  const AddRefusal cases[] = {
      {"group root m", "m", true, "Добавить в меню кнопки можно меню или команду"},
      {"group root p", "p", true, "Добавить в меню кнопки можно меню или команду"},
      {"its item is under another key", "p2", true, "«B» уже есть в меню кнопки «л.софт»"},
      {"the same address as an item of this key", "p3", false,
       "«C» уже есть в меню кнопки «л.софт»"},
  };
  const std::size_t before = model.lmenu.size();
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    const Node *target = model.lmenu.find(c.upKey ? up : soft);
    EXPECT_EQ(canAdd(model, model.tMenu.find(c.resource), target).text, c.why);
    EXPECT_EQ(addResource(model, *model.tMenu.find(c.resource), *target).text, c.why);
  }
  EXPECT_EQ(canAdd(model, model.tMenu.find("m100"), nullptr).text,
            "Выберите кнопку или пункт, в меню которой добавить");
  EXPECT_FALSE(canAdd(model, nullptr, model.lmenu.find(up)));
  EXPECT_FALSE(canAdd(model, model.lmenu.find("m1"), model.lmenu.find(up))); // not a resource
  EXPECT_EQ(model.lmenu.size(), before);
  EXPECT_EQ(model.lmenu.find("m2")->text, "B");
}

TEST(NodeKinds, KeysSayWhatTheyStandFor) {
  Tree t;
  Node *group = t.addRoot("m", "g");
  Node *menu = t.addChild("m", "m4096", "x");
  Node *command = t.addChild("m", "p12", "c");
  Node *key = t.addRoot("kвверх", "k");
  Node *odd = t.addChild("m", "z1", "z");
  EXPECT_EQ(kindOf(group), NodeKind::Group);
  EXPECT_EQ(kindOf(menu), NodeKind::Menu);
  EXPECT_EQ(kindOf(command), NodeKind::Command);
  EXPECT_EQ(kindOf(key), NodeKind::Key);
  EXPECT_EQ(kindOf(odd), NodeKind::Other);
  EXPECT_EQ(kindOf(nullptr), NodeKind::Other);
  EXPECT_EQ(itemKeyFor(*command), "m12");
  EXPECT_EQ(targetOf(*command), 12);
  EXPECT_EQ(targetOf(*menu), 4096);
  EXPECT_EQ(targetOf(*key), -1);
  EXPECT_EQ(keyOf(*menu), group);
  EXPECT_EQ(keyOf(*key), key);
  EXPECT_EQ(joinKeyText({"name", ""}), "name");
}

// The one reading of a key's text: the name ends one character before the ">", the title
// starts two behind it; a ">" with nothing behind is a title mark with an empty title.
TEST(KeyTexts, NameAndTitleOfEveryShape) {
  const struct {
    const char *text;
    const char *name;
    const char *title;
    bool marked;
  } cases[] = {
      {"name > title", "name", "title", true},
      {"name", "name", "", false},
      {"name >", "name", "", true},
      {"name > ", "name", "", true},
      {"a>b", "", "", true},
      {">", "", "", true},
      {"", "", "", false},
      {"a > b > c", "a", "b > c", true},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.text);
    const KeyText parts = splitKeyText(c.text);
    EXPECT_EQ(parts.name, c.name);
    EXPECT_EQ(parts.title, c.title);
    EXPECT_EQ(parts.marked, c.marked);
  }
  EXPECT_EQ(joinKeyText(splitKeyText("name > title")), "name > title");
}

} // namespace
