// The tree's stored rows, its lazily closed sibling lists and its ancestry index, checked
// against a plain model of the same forest under long random runs of edits, and the batch
// that a view hears as one reset.

#include <gtest/gtest.h>

#include <map>
#include <random>
#include <string>
#include <vector>

#include "menus/Tree.h"

using namespace tirvol;

namespace {

// The same forest kept the obvious way: a parent per key and ordered child lists.
struct Plain {
  // Both maps describe the same links and must be changed together. The roots are listed in
  // children under the empty key, so they need no special case.
  std::map<std::string, std::string> parent; // "" for a root
  std::map<std::string, std::vector<std::string>> children;

  // Asking for an unknown key creates an empty list. References into a std::map stay valid when
  // other entries are added, so callers may hold two lists at once.
  std::vector<std::string> &list(const std::string &p) { return children[p]; }
  // The key must be present: at throws for an unknown one.
  int rowOf(const std::string &key) {
    auto &l = list(parent.at(key));
    return static_cast<int>(std::find(l.begin(), l.end(), key) - l.begin());
  }
  // A node counts as part of its own subtree, because the comparison comes before the step to the
  // parent.
  bool inSubtree(std::string node, const std::string &top) {
    for (; !node.empty(); node = parent.at(node))
      if (node == top)
        return true;
    return false;
  }
  // Drops the node and everything below it, but leaves its entry in the parent's list. The caller
  // must remove that entry first, while the parent link can still be looked up.
  void erase(const std::string &key) {
    for (const std::string &c : std::vector<std::string>(list(key)))
      erase(c);
    children.erase(key);
    parent.erase(key);
  }
};

// Equal sizes plus finding every plain key in the tree mean that the tree holds no extra nodes. A
// failed ASSERT leaves just this helper, so the caller has to look for fatal failures itself.
void expectSame(const Tree &tree, Plain &plain) {
  ASSERT_EQ(tree.size(), plain.parent.size());
  for (const auto &[key, parentKey] : plain.parent) {
    const Node *n = tree.find(key);
    ASSERT_NE(n, nullptr) << key;
    EXPECT_EQ(n->parent ? n->parent->key : std::string(), parentKey) << key;
    // The row comes from the tree's own bookkeeping and the child list below from its stored
    // order; checking both catches one drifting from the other.
    EXPECT_EQ(tree.rowOf(*n), plain.rowOf(key)) << key;
    const auto &kids = plain.list(key);
    ASSERT_EQ(n->children.size(), kids.size()) << key;
    for (std::size_t i = 0; i < kids.size(); ++i)
      EXPECT_EQ(n->children[i]->key, kids[i]) << key << " child " << i;
  }
  const auto &roots = plain.list("");
  ASSERT_EQ(tree.roots().size(), roots.size());
  for (std::size_t i = 0; i < roots.size(); ++i)
    EXPECT_EQ(tree.roots()[i]->key, roots[i]);
}

} // namespace

TEST(TreeShape, RandomEditsKeepRowsListsAndAncestryRight) {
  // Chains deeper than a short walk up, so that the ancestry index is built and then kept
  // current by every later edit; wide lists, so that removals leave holes to close.
  for (const unsigned seed : {1u, 2u, 3u, 4u}) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    // A fixed seed repeats the same run, so the seed in the trace is enough to replay a failure.
    std::mt19937 rng(seed);
    Tree tree;
    Plain plain;
    // Holds the live keys in a form that can be picked from by index; it must always match the
    // keys of plain.parent.
    std::vector<std::string> keys;
    int next = 0;
    auto pick = [&]() -> std::string {
      // Needs at least one key: with none, size() - 1 would wrap around to a huge bound.
      return keys[std::uniform_int_distribution<std::size_t>(0, keys.size() - 1)(rng)];
    };
    // Appends through addRoot or addChild when the row is the end of the list and inserts through
    // addBefore otherwise, so random rows exercise both paths.
    auto add = [&](const std::string &parentKey, int row) {
      // The counter never goes back, so the key of a removed node is not used again within a run.
      const std::string key = "n" + std::to_string(next++);
      auto &l = plain.list(parentKey);
      row = std::clamp(row, 0, static_cast<int>(l.size()));
      Node *made = nullptr;
      if (parentKey.empty())
        made = row == static_cast<int>(l.size()) ? tree.addRoot(key, key)
                                                 : tree.addBefore(l[row], key, key);
      else
        made = row == static_cast<int>(l.size()) ? tree.addChild(parentKey, key, key)
                                                 : tree.addBefore(l[row], key, key);
      ASSERT_NE(made, nullptr);
      l.insert(l.begin() + row, key);
      plain.parent[key] = parentKey;
      // Must stay the last step: parentKey may refer to an element of keys, as in the chain below,
      // and push_back can move the storage it points into.
      keys.push_back(key);
    };
    // A chain of 60 and a few wide roots.
    add("", 0);
    for (int i = 1; i < 60; ++i)
      add(keys.back(), 0);
    // Row 1000 is cut down to the list's size, so these forty nodes go in after the chain's "n1".
    for (int i = 0; i < 40; ++i)
      add("n0", 1000);

    for (int step = 0; step < 3000; ++step) {
      // Of ten values, 0 to 2 add, 3 and 4 remove, and 5 to 9 move. Value 0 adds a root, 5 moves
      // to the top level and 9 uses moveToLastChild.
      const int op = std::uniform_int_distribution<int>(0, 9)(rng);
      if (keys.empty() || op < 3) {
        const std::string parentKey = keys.empty() || op == 0 ? std::string() : pick();
        add(parentKey, std::uniform_int_distribution<int>(0, 50)(rng));
      } else if (op < 5) {
        const std::string key = pick();
        plain.list(plain.parent.at(key))
            .erase(std::find(plain.list(plain.parent.at(key)).begin(),
                             plain.list(plain.parent.at(key)).end(), key));
        plain.erase(key);
        // Removing a node takes its whole subtree, so every key that the plain model no longer
        // knows has to leave the pick list.
        keys.erase(std::remove_if(keys.begin(), keys.end(),
                                  [&](const std::string &k) { return !plain.parent.contains(k); }),
                   keys.end());
        ASSERT_TRUE(tree.remove(key));
      } else {
        const std::string key = pick();
        const std::string to = op == 5 ? std::string() : pick();
        // A move is refused when the destination is the node itself or lies below it, as that
        // would close a loop; the top level is always allowed.
        const bool allowed = to.empty() || !plain.inSubtree(to, key);
        // For a move to the top level there is no destination node, so the node is tested against
        // itself, which must hold.
        EXPECT_EQ(tree.isInSubtree(*tree.find(to.empty() ? key : to), *tree.find(key)),
                  !to.empty() ? !allowed : true);
        int row = std::uniform_int_distribution<int>(0, 60)(rng);
        const bool last = op == 9 && !to.empty();
        const bool moved = last ? tree.moveToLastChild(key, to) : tree.moveTo(key, to, row);
        ASSERT_EQ(moved, allowed) << key << " -> " << to;
        if (!allowed)
          continue;
        // The row is counted with the node already taken out, which matters inside one list:
        // moving a in a, b, c to row 2 leaves b, c, and inserting at 2 gives b, c, a.
        auto &from = plain.list(plain.parent.at(key));
        const int fromRow = plain.rowOf(key);
        from.erase(from.begin() + fromRow);
        auto &dest = plain.list(to);
        row = last ? static_cast<int>(dest.size())
                   : std::clamp(row, 0, static_cast<int>(dest.size()));
        dest.insert(dest.begin() + row, key);
        plain.parent[key] = to;
      }
      // Comparing just now and then lets up to 50 edits pile up before the rows and lists are read
      // in full.
      if (step % 50 == 0)
        expectSame(tree, plain);
      // An ASSERT inside add or expectSame returns from that function alone; without this the run
      // would go on with two models that no longer match.
      if (testing::Test::HasFatalFailure())
        return;
    }
    expectSame(tree, plain);
  }
}

TEST(TreeShape, ManyRemovalsFromOneLongListKeepTheRestInOrder) {
  Tree tree;
  tree.addRoot("f", "found");
  for (int i = 0; i < 1000; ++i)
    tree.addChild("f", "m" + std::to_string(i), "");
  // Every other node leaves, front to back, with rows asked in between.
  for (int i = 0; i < 1000; i += 2) {
    ASSERT_TRUE(tree.remove("m" + std::to_string(i)));
    if (i % 100 == 0) {
      // After i = 100 the 51 even nodes from 0 to 100 are gone, so "m101" has moved from row 101
      // to row 50, which is i / 2.
      EXPECT_EQ(tree.rowOf(*tree.find("m" + std::to_string(i + 1))), i / 2);
    }
  }
  const Node *f = tree.find("f");
  // The odd nodes remain: position i holds "m" followed by 2 * i + 1, and its row must agree with
  // that position.
  ASSERT_EQ(f->children.size(), 500u);
  for (std::size_t i = 0; i < 500; ++i) {
    EXPECT_EQ(f->children[i]->key, "m" + std::to_string(2 * i + 1));
    EXPECT_EQ(tree.rowOf(*f->children[i]), static_cast<int>(i));
  }
}

TEST(TreeShape, ABatchReachesObserversAsOneReset) {
  // Records a bare name for each callback, so any single event leaking out of the batch would
  // break the comparison.
  struct Counter : TreeObserver {
    std::vector<std::string> events;
    void aboutToInsert(const Node *, int) override { events.emplace_back("insert"); }
    void aboutToRemove(const Node *) override { events.emplace_back("remove"); }
    void aboutToMove(const Node *, const Node *, int) override { events.emplace_back("move"); }
    void changed(const Node *) override { events.emplace_back("changed"); }
    void selectionChanged(const Node *) override { events.emplace_back("selection"); }
    void aboutToReset() override { events.emplace_back("aboutToReset"); }
    void reset() override { events.emplace_back("reset"); }
  } counter;
  Tree tree;
  tree.addRoot("a", "a");
  tree.addObserver(&counter);
  std::vector<TreeOp> journal;
  // Set after root "a" was added, so that node is not among the journal entries counted below.
  tree.setJournal(&journal);
  {
    const Tree::Batch outer(tree);
    tree.addChild("a", "b", "b");
    {
      // Closing the inner batch must stay silent, because the outer one is still open; the reset
      // comes when the outer scope ends.
      const Tree::Batch inner(tree);
      tree.addRoot("c", "c");
      tree.moveTo("c", "b", 0);
      tree.setText(*tree.find("b"), "B");
      tree.select(tree.find("c"));
    }
    // Removes the selected node inside the batch, so the selection must be cleared even though no
    // selection event is sent.
    tree.remove("c");
  }
  tree.setJournal(nullptr);
  tree.removeObserver(&counter);
  EXPECT_EQ(counter.events, (std::vector<std::string>{"aboutToReset", "reset"}));
  // The journal, which undo replays, still holds every change.
  EXPECT_EQ(journal.size(), 5u);
  EXPECT_EQ(tree.selected(), nullptr);
}

TEST(TreeShape, KeyIndexFindsWhatIsInAndNothingElseAfterRandomInsertsAndErases) {
  // Few distinct keys over many steps: long probe runs that wrap around the table, and
  // erasures inside them.
  std::mt19937 rng(11);
  // The index is given pointers to these elements, so the vector keeps its size for the whole
  // test.
  std::vector<Node> nodes(600);
  for (std::size_t i = 0; i < nodes.size(); ++i)
    nodes[i].key = "m" + std::to_string(i * 16);
  KeyIndex index;
  std::vector<bool> in(nodes.size(), false);
  for (int step = 0; step < 20000; ++step) {
    const auto i = std::uniform_int_distribution<std::size_t>(0, nodes.size() - 1)(rng);
    // Each step flips one node between in and out, and the vector of flags is the expected
    // content.
    if (in[i]) {
      index.erase(&nodes[i]);
    } else {
      ASSERT_TRUE(index.insert(&nodes[i]));
    }
    in[i] = !in[i];
    if (step % 500 == 0)
      for (std::size_t k = 0; k < nodes.size(); ++k) {
        ASSERT_EQ(index.find(nodes[k].key), in[k] ? &nodes[k] : nullptr) << nodes[k].key;
        if (in[k]) {
          // Another node with the same key must be refused, which shows that entries are told
          // apart by key and not by pointer.
          Node twin;
          twin.key = nodes[k].key;
          EXPECT_FALSE(index.insert(&twin));
        }
      }
  }
  EXPECT_EQ(index.size(), static_cast<std::size_t>(std::count(in.begin(), in.end(), true)));
}

// The first child that stands for an address, asked through the index, is the one a walk of
// the children finds: many children of one node stand for the same address (keys "m5",
// "p5", "m05", "x5"), the index is first asked midway, and nodes come, go and move under it.
TEST(TreeShape, FirstChildAtAnAddressIsWhatAWalkOfTheChildrenFinds) {
  const auto accept = [](const Node &n) { return n.key[0] == 'm' || n.key[0] == 'p'; };
  for (const unsigned seed : {1u, 2u, 3u}) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 rng(seed);
    Tree tree;
    std::vector<std::string> keys;
    const auto pick = [&]() -> Node * {
      return keys.empty()
                 ? nullptr
                 : tree.find(
                       keys[std::uniform_int_distribution<std::size_t>(0, keys.size() - 1)(rng)]);
    };
    const auto expectAsWalked = [&]() {
      for (const std::string &k : keys) {
        const Node *parent = tree.find(k);
        for (std::int64_t address = 0; address < 6; ++address) {
          const Node *walked = nullptr;
          for (const Node *c : parent->children)
            if (keyAddress(c->key) == address && accept(*c)) {
              walked = c;
              break;
            }
          ASSERT_EQ(tree.firstChildAt(*parent, address, +accept), walked) << k << " at " << address;
        }
      }
    };
    const char *const forms[] = {"m", "p", "m0", "x"};
    for (int step = 0; step < 2000; ++step) {
      const int op = std::uniform_int_distribution<int>(0, 9)(rng);
      if (keys.size() < 3 || op < 5) {
        const std::string key = forms[rng() % 4] + std::to_string(rng() % 6) +
                                (rng() % 2 ? "" : "." + std::to_string(step));
        Node *parent = pick();
        Node *made = parent && op != 0 ? tree.addChild(*parent, key, key) : tree.addRoot(key, key);
        if (made && parent && op == 1 && !parent->children.empty())
          (void)tree.moveTo(key, parent->key, static_cast<int>(rng() % 4));
        if (made)
          keys.push_back(key);
      } else if (op < 7) {
        ASSERT_TRUE(tree.remove(pick()->key));
        keys.erase(std::remove_if(keys.begin(), keys.end(),
                                  [&](const std::string &k) { return !tree.contains(k); }),
                   keys.end());
      } else {
        Node *node = pick();
        Node *to = pick();
        (void)tree.moveTo(node->key, op == 7 ? std::string() : to->key,
                          static_cast<int>(rng() % 5));
      }
      if (step >= 300 && step % 25 == 0)
        expectAsWalked();
      if (testing::Test::HasFatalFailure())
        return;
      if (step == 1500) { // a cleared tree starts again without an index
        tree.clear();
        keys.clear();
      }
    }
    expectAsWalked();
  }
}
