#include <gtest/gtest.h>

#include "menus/Tree.h"

using namespace tirvol;

namespace {
// "key(child,child)" outline of a tree, for compact expectations.
std::string outline(const std::vector<Node *> &nodes) {
  std::string out;
  for (const Node *n : nodes) {
    if (!out.empty())
      out += ',';
    out += n->key;
    // Recurses into the children; a leaf is written without brackets, so "f,g" means two roots
    // with nothing below them.
    if (!n->children.empty())
      out += "(" + outline(n->children) + ")";
  }
  return out;
}

// Events read "+parent@row" for an insertion, with "-" for the top level, "-key" for a removal,
// ">key:parent@row" for a move and "~key" for a change. Recording a move needs a parent node, as
// its key is read directly.
struct Recorder : TreeObserver {
  std::vector<std::string> events;
  void aboutToInsert(const Node *p, int row) override {
    events.push_back("+" + (p ? p->key : std::string("-")) + "@" + std::to_string(row));
  }
  void aboutToRemove(const Node *n) override { events.push_back("-" + n->key); }
  void aboutToMove(const Node *n, const Node *p, int row) override {
    events.push_back(">" + n->key + ":" + p->key + "@" + std::to_string(row));
  }
  void changed(const Node *n) override { events.push_back("~" + n->key); }
};
} // namespace

TEST(Tree, AddsInOrderAndRefusesDuplicatesAndMissingRelatives) {
  Tree t;
  ASSERT_NE(t.addRoot("k1", "a"), nullptr);
  ASSERT_NE(t.addChild("k1", "m2", "b"), nullptr);
  ASSERT_NE(t.addChild("k1", "m4", "d"), nullptr);
  ASSERT_NE(t.addBefore("m4", "m3", "c"), nullptr);
  ASSERT_NE(t.addAfter("m4", "m5", "e"), nullptr);
  ASSERT_NE(t.addBefore("m2", "m1", "first"), nullptr);
  EXPECT_EQ(outline(t.roots()), "k1(m1,m2,m3,m4,m5)");
  // Keys are unique in the whole tree, not just among siblings: "m3" is a child here and still
  // blocks a root of that name. The existing node keeps its text.
  EXPECT_EQ(t.addRoot("m3", "dup"), nullptr);
  EXPECT_EQ(t.addChild("nope", "x", "x"), nullptr);
  EXPECT_EQ(t.addBefore("nope", "y", "y"), nullptr);
  EXPECT_EQ(t.find("m3")->text, "c");
  EXPECT_EQ(t.size(), 6u);
  EXPECT_FALSE(t.contains("x"));
}

TEST(Tree, SiblingsAndRows) {
  Tree t;
  t.addRoot("k", "k");
  t.addChild("k", "a", "");
  t.addChild("k", "b", "");
  Node *a = t.find("a");
  Node *b = t.find("b");
  EXPECT_EQ(t.nextSibling(*a), b);
  EXPECT_EQ(t.previousSibling(*b), a);
  EXPECT_EQ(t.previousSibling(*a), nullptr);
  EXPECT_EQ(t.nextSibling(*b), nullptr);
  EXPECT_EQ(t.rowOf(*b), 1);
  // Roots are siblings of one another, and a lone root has none.
  EXPECT_EQ(t.nextSibling(*t.find("k")), nullptr);
}

TEST(Tree, RemoveTakesTheSubtreeAndClearsTheSelection) {
  Tree t;
  t.addRoot("f", "");
  t.addChild("f", "m1", "");
  t.addChild("m1", "m2", "");
  t.addRoot("g", "");
  // The selected node lies below the one removed, so clearing the selection has to consider the
  // whole subtree.
  t.select(t.find("m2"));
  EXPECT_TRUE(t.remove("m1"));
  EXPECT_EQ(outline(t.roots()), "f,g");
  EXPECT_FALSE(t.contains("m2"));
  EXPECT_EQ(t.selected(), nullptr);
  EXPECT_FALSE(t.remove("m1"));
  ASSERT_NE(t.addChild("g", "m2", "again"), nullptr); // the key is free again
}

TEST(Tree, MoveKeepsTheSubtreeAndRefusesItsOwnSubtree) {
  Tree t;
  t.addRoot("f", "");
  t.addChild("f", "m1", "one");
  t.addChild("m1", "m2", "two");
  t.addChild("f", "m3", "three");
  // Only "m1" is named, yet "m2" travels along beneath it.
  EXPECT_TRUE(t.moveToLastChild("m1", "m3"));
  EXPECT_EQ(outline(t.roots()), "f(m3(m1(m2)))");
  EXPECT_EQ(t.find("m1")->parent, t.find("m3"));
  EXPECT_FALSE(t.moveToLastChild("m3", "m2")); // into its own subtree
  EXPECT_FALSE(t.moveToLastChild("m3", "m3"));
  EXPECT_FALSE(t.moveToLastChild("zz", "f"));
  EXPECT_EQ(outline(t.roots()), "f(m3(m1(m2)))");
  EXPECT_EQ(t.find("m1")->text, "one");
}

TEST(Tree, ObserversHearEveryChange) {
  Tree t;
  Recorder r;
  t.addObserver(&r);
  t.addRoot("k", "");
  t.addChild("k", "a", "");
  t.addBefore("a", "b", "");
  t.setText(*t.find("a"), "x");
  t.setTag(*t.find("a"), std::int32_t{5});
  t.addRoot("j", "");
  t.moveToLastChild("b", "j");
  t.remove("k");
  t.addRoot("k", "dup-free-again");
  t.addRoot("k", "dup"); // refused: no event
  // Changing text and changing a tag both give "~a". Removing "k" gives one event although "a" is
  // still below it. The new "k" then goes in at row 1, since "j" has become the first root.
  EXPECT_EQ(r.events, (std::vector<std::string>{"+-@0", "+k@0", "+k@0", "~a", "~a", "+-@1",
                                                ">b:j@0", "-k", "+-@1"}));
  t.removeObserver(&r);
}

TEST(Tree, TagsAndKeyAddresses) {
  Tag empty;
  Tag number = std::int32_t{19500};
  Tag text = std::string("1A2B,0102");
  EXPECT_TRUE(tagIsEmpty(empty));
  EXPECT_EQ(*tagNumber(number), 19500);
  EXPECT_EQ(*tagText(text), "1A2B,0102");
  EXPECT_EQ(tagNumber(text), nullptr);
  EXPECT_EQ(keyAddress("m4096"), 4096);
  // Digits are read after the first letter and reading stops at the next character that is not
  // one, so "x9" is ignored. Without digits the result is 0.
  EXPECT_EQ(keyAddress("p123x9"), 123);
  EXPECT_EQ(keyAddress("m"), 0);
  EXPECT_EQ(keyAddress(""), 0);
  // An overlong number stops at eighteen nines, which still fits in 64 bits, instead of
  // overflowing.
  EXPECT_EQ(keyAddress("m99999999999999999999999"), 999999999999999999);
}

TEST(Tree, HoldsItsOwnNodesOnlyAlsoAfterRemovalsLeftHoles) {
  // Two trees of the same keys and shape: a node of the other one is never held, though its
  // key and its rows are the same; nor are a node's copy or a child of the other tree's root.
  Tree mine, other;
  for (Tree *t : {&mine, &other}) {
    for (int i = 0; i < 6; ++i)
      t->addRoot("k" + std::to_string(i), "");
    for (int i = 0; i < 6; ++i)
      t->addChild("k2", "m" + std::to_string(i), "");
  }
  mine.remove("k1");
  mine.remove("m0");
  mine.remove("m3"); // holes in the roots and in k2's menu, closed when a list is read
  for (const char *key : {"k0", "k2", "k5", "m1", "m2", "m4", "m5"}) {
    SCOPED_TRACE(key);
    ASSERT_NE(mine.find(key), nullptr);
    EXPECT_TRUE(mine.holds(*mine.find(key)));
    EXPECT_FALSE(other.holds(*mine.find(key)));
    EXPECT_FALSE(mine.holds(*other.find(key)));
  }
  Node copy = *mine.find("m4");
  EXPECT_FALSE(mine.holds(copy));
}
