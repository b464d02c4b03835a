#pragma once
// An ordered tree of keyed nodes, independent of any view: the key tree `lmenu` and the
// resource tree `tMenu` are two of these. A node's key is unique within its tree and is
// found through a hash index; children keep their order, which is the order of menu items on
// the phone and of lines in the map. Observers hear of every change, so a view can follow
// without rebuilding, or hear one reset around a batch of many changes.
//
// Every operation costs O(1) or O(log n) whatever the shape of the tree: a node knows its
// place among its siblings, a removal leaves a hole in the sibling list that is closed when
// the list is next read in order, and whether a node lies inside another's subtree is
// answered by an index over the whole tree (Ancestry.h) once walking up would be long.
//
// Keys and texts are Windows-1251, like the rest of the model.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "menus/Ancestry.h"
#include "menus/ChildAddresses.h"
#include "menus/KeyIndex.h"

namespace tirvol {

// A node's tag: nothing, a 32-bit number (a key slot's offset, an item's target) or a text
// (a patch list).
using Tag = std::variant<std::monostate, std::int32_t, std::string>;

[[nodiscard]] inline bool tagIsEmpty(const Tag &t) {
  return std::holds_alternative<std::monostate>(t);
}
[[nodiscard]] inline const std::int32_t *tagNumber(const Tag &t) {
  return std::get_if<std::int32_t>(&t);
}
[[nodiscard]] inline const std::string *tagText(const Tag &t) {
  return std::get_if<std::string>(&t);
}

struct Node;

// The children of a node (or the roots of a tree), in order. It reads as a vector; removals
// leave holes, closed (and the positions renumbered) the next time the list is read, so that
// taking many nodes out of a long list one by one does not shift it each time.
class ChildList {
public:
  using const_iterator = std::vector<Node *>::const_iterator;
  using const_reverse_iterator = std::vector<Node *>::const_reverse_iterator;

  [[nodiscard]] std::size_t size() const { return slots_.size() - holes_; }
  [[nodiscard]] bool empty() const { return size() == 0; }
  [[nodiscard]] Node *operator[](std::size_t i) const { return view()[i]; }
  [[nodiscard]] Node *front() const { return view().front(); }
  [[nodiscard]] Node *back() const { return view().back(); }
  [[nodiscard]] const_iterator begin() const { return view().begin(); }
  [[nodiscard]] const_iterator end() const { return view().end(); }
  [[nodiscard]] const_reverse_iterator rbegin() const { return view().rbegin(); }
  [[nodiscard]] const_reverse_iterator rend() const { return view().rend(); }
  // NOLINTNEXTLINE(google-explicit-constructor): the list is read as the vector it holds
  operator const std::vector<Node *> &() const { return view(); }

private:
  friend class Tree;
  [[nodiscard]] const std::vector<Node *> &view() const {
    if (holes_ != 0)
      compact();
    return slots_;
  }
  void compact() const;
  void insert(std::size_t row, Node *node);
  void erase(Node *node);
  [[nodiscard]] std::size_t rowOf(const Node &node) const;

  // Logically const: closing the holes changes no row.
  mutable std::vector<Node *> slots_;
  mutable std::size_t holes_ = 0;
};

struct Node {
  std::string key;
  std::string text;
  Tag tag;
  Node *parent = nullptr;
  ChildList children;

  // Kept by the Tree: the node's slot in its parent's list, its tokens in the ancestry index.
  std::size_t slot = 0;
  std::uint32_t euler = 0;
};

// Notifications around every structural change. `parent` is nullptr for the root level;
// rows are positions among the parent's children (or among the roots).
class TreeObserver {
public:
  virtual ~TreeObserver() = default;
  virtual void aboutToInsert(const Node * /*parent*/, int /*row*/) {}
  virtual void inserted(const Node * /*node*/) {}
  virtual void aboutToRemove(const Node * /*node*/) {}
  virtual void removed(const Node * /*parent*/, int /*row*/) {}
  virtual void aboutToMove(const Node * /*node*/, const Node * /*newParent*/, int /*newRow*/) {}
  virtual void moved(const Node * /*node*/) {}
  virtual void changed(const Node * /*node*/) {}
  virtual void selectionChanged(const Node * /*node*/) {}
  virtual void aboutToReset() {}
  virtual void reset() {}
};

// A node with its subtree, detached from any tree.
struct NodeData {
  std::string key;
  std::string text;
  Tag tag;
  std::vector<NodeData> children;
};

// The changes a Tree records while a journal is attached; each holds what it replaced, so a
// sequence of them can be undone and redone (TreeOps.h). parentKey "" is the root level.
struct OpInsert {
  std::string parentKey;
  int row = 0;
  NodeData node;
};
struct OpRemove {
  std::string parentKey;
  int row = 0;
  NodeData node;
};
struct OpText {
  std::string key;
  std::string before, after;
};
struct OpTag {
  std::string key;
  Tag before, after;
};
struct OpMove {
  std::string key;
  std::string fromParent;
  int fromRow = 0;
  std::string toParent;
  int toRow = 0; // the row after the move
};
using TreeOp = std::variant<OpInsert, OpRemove, OpText, OpTag, OpMove>;

class Tree {
public:
  Tree() = default;
  Tree(const Tree &) = delete;
  Tree &operator=(const Tree &) = delete;

  // Each add fails (nullptr, tree unchanged) on a duplicate key or a missing relative.
  Node *addRoot(std::string key, std::string text, Tag tag = {});
  Node *addChild(std::string_view parentKey, std::string key, std::string text, Tag tag = {});
  // The same below a parent already at hand (a node of this tree).
  Node *addChild(Node &parent, std::string key, std::string text, Tag tag = {});
  Node *addBefore(std::string_view siblingKey, std::string key, std::string text, Tag tag = {});
  Node *addAfter(std::string_view siblingKey, std::string key, std::string text, Tag tag = {});

  [[nodiscard]] Node *find(std::string_view key);
  [[nodiscard]] const Node *find(std::string_view key) const;
  [[nodiscard]] bool contains(std::string_view key) const { return find(key) != nullptr; }

  // Removes the node and its subtree. False when there is no such node.
  bool remove(std::string_view key);
  // Moves the node with its subtree to be the last child of newParentKey. Refused (false)
  // when either is missing or newParent is the node itself or lies inside its subtree.
  bool moveToLastChild(std::string_view key, std::string_view newParentKey);

  void setText(Node &node, std::string text);
  void setTag(Node &node, Tag tag);

  [[nodiscard]] const ChildList &roots() const { return roots_; }
  [[nodiscard]] const ChildList &siblingsOf(const Node &node) const;
  [[nodiscard]] int rowOf(const Node &node) const;
  [[nodiscard]] Node *previousSibling(const Node &node) const;
  [[nodiscard]] Node *nextSibling(const Node &node) const;
  [[nodiscard]] std::size_t size() const { return index_.size(); }
  [[nodiscard]] bool empty() const { return index_.empty(); }
  // True when node is one of this tree's: every node from it up to its root sits in its
  // parent's list at its row. As find(node.key) == &node, without the key index's probe (the
  // views ask it of every row they lay out).
  [[nodiscard]] bool holds(const Node &node) const;
  // True when node is top or lies in top's subtree.
  [[nodiscard]] bool isInSubtree(const Node &node, const Node &top) const;
  // The first of parent's children whose key stands for address (keyAddress) and that
  // `accept` takes, or nullptr; answered through an index over the whole tree (built here
  // the first time it is needed), not by walking the children.
  [[nodiscard]] Node *firstChildAt(const Node &parent, std::int64_t address,
                                   bool (*accept)(const Node &)) const;
  // Room for count nodes in the key index, before a long load.
  void reserve(std::size_t count) { index_.reserve(count); }

  [[nodiscard]] Node *selected() const { return selected_; }
  void select(Node *node);

  void clear();

  // Inserts a detached subtree at row among parent's children (parentKey "" for the roots).
  Node *insertSubtree(std::string_view parentKey, int row, const NodeData &data);
  // Moves a node with its subtree to row among newParent's children ("" for the roots).
  bool moveTo(std::string_view key, std::string_view newParentKey, int row);

  // While a journal is attached every change is appended to it (see TreeOps.h).
  void setJournal(std::vector<TreeOp> *journal) { journal_ = journal; }

  void addObserver(TreeObserver *observer);
  void removeObserver(TreeObserver *observer);

  // While a batch is open, observers hear aboutToReset when it opens and reset when the
  // last one closes, and nothing of the changes in between: a long analysis or map load
  // reaches a view as one reset. The journal still records every change.
  class Batch {
  public:
    explicit Batch(Tree &tree) : tree_(tree) { tree_.beginBatch(); }
    ~Batch() { tree_.endBatch(); }
    Batch(const Batch &) = delete;
    Batch &operator=(const Batch &) = delete;

  private:
    Tree &tree_;
  };
  void beginBatch();
  void endBatch();

private:
  Node *insertAt(Node *parent, std::size_t row, std::string key, std::string text, Tag tag);
  bool moveNode(Node &node, Node *newParent, int row);
  ChildList &childList(Node *parent) { return parent ? parent->children : roots_; }
  void unindex(Node &top);
  [[nodiscard]] bool notifying() const { return batch_ == 0 && !observers_.empty(); }
  Node *newNode();
  void releaseNode(Node *node);

  // Nodes live in blocks and are reused after removal; the index holds them by key.
  std::vector<std::unique_ptr<Node[]>> blocks_;
  std::size_t blockUsed_ = 0;
  std::vector<Node *> freeNodes_;
  KeyIndex index_;
  ChildList roots_;
  mutable AncestryIndex ancestry_;
  mutable ChildAddressIndex addresses_;
  Node *selected_ = nullptr;
  std::vector<TreeObserver *> observers_;
  std::vector<TreeOp> *journal_ = nullptr;
  int batch_ = 0;
};

// The address a node stands for: the decimal number behind the first character of its key
// (reading stops at the first non-digit; a key of one character gives 0).
[[nodiscard]] std::int64_t keyAddress(std::string_view key);

} // namespace tirvol
