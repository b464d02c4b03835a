#include "menus/Tree.h"

#include "menus/TreeOps.h"

#include <algorithm>

namespace tirvol {

// "k120a" gives 120, since reading starts behind the first character.
std::int64_t keyAddress(std::string_view key) {
  std::int64_t v = 0;
  for (std::size_t i = 1; i < key.size(); ++i) {
    const char c = key[i];
    if (c < '0' || c > '9')
      break;
    // Up to this bound v * 10 + 9 still fits; a longer number stops here and keeps the digits read
    // so far.
    if (v > (INT64_MAX - 9) / 10)
      break;
    v = v * 10 + (c - '0');
  }
  return v;
}

// Closes the holes in place without changing the order: in A, hole, C the node C goes from slot 2
// to slot 1.
void ChildList::compact() const {
  std::size_t out = 0;
  for (Node *n : slots_)
    if (n) {
      n->slot = out;
      slots_[out++] = n;
    }
  slots_.resize(out);
  holes_ = 0;
}

void ChildList::insert(std::size_t row, Node *node) {
  // row counts nodes, not slots, so the two must agree before it can serve as an offset.
  if (holes_ != 0)
    compact();
  row = std::min(row, slots_.size());
  slots_.insert(slots_.begin() + static_cast<std::ptrdiff_t>(row), node);
  for (std::size_t i = row; i < slots_.size(); ++i)
    slots_[i]->slot = i;
}

// Relies on node->slot being current. The other nodes keep their slots, which is what makes a
// removal cheap.
void ChildList::erase(Node *node) {
  slots_[node->slot] = nullptr;
  ++holes_;
  // Holes at the end go at once; a list that is mostly holes is closed before it grows on.
  while (!slots_.empty() && !slots_.back()) {
    slots_.pop_back();
    --holes_;
  }
  // With 65 holes a list of 120 slots is closed and one of 200 is not. Waiting until over half is
  // empty spreads the cost over the removals that made the holes.
  if (holes_ > 64 && holes_ > slots_.size() / 2)
    compact();
}

std::size_t ChildList::rowOf(const Node &node) const {
  if (holes_ != 0)
    compact();
  return node.slot;
}

Node *Tree::find(std::string_view key) { return index_.find(key); }

const Node *Tree::find(std::string_view key) const { return index_.find(key); }

Node *Tree::newNode() {
  constexpr std::size_t kBlock = 256;
  if (!freeNodes_.empty()) {
    Node *n = freeNodes_.back();
    freeNodes_.pop_back();
    return n;
  }
  // Blocks are never resized, so growing blocks_ moves only the pointers to them and the nodes
  // stay where they are.
  if (blocks_.empty() || blockUsed_ == kBlock) {
    blocks_.push_back(std::make_unique<Node[]>(kBlock));
    blockUsed_ = 0;
  }
  return &blocks_.back()[blockUsed_++];
}

void Tree::releaseNode(Node *node) {
  *node = Node();
  freeNodes_.push_back(node);
}

Node *Tree::insertAt(Node *parent, std::size_t row, std::string key, std::string text, Tag tag) {
  Node *node = newNode();
  node->key = std::move(key);
  if (!index_.insert(node)) {
    releaseNode(node);
    return nullptr;
  }
  node->text = std::move(text);
  node->tag = std::move(tag);
  node->parent = parent;
  auto &list = childList(parent);
  row = std::min(row, list.size());
  const bool tell = notifying();
  if (tell)
    for (auto *o : observers_)
      o->aboutToInsert(parent, static_cast<int>(row));
  if (row == list.size()) {
    node->slot = list.slots_.size();
    list.slots_.push_back(node);
  } else {
    list.insert(row, node);
  }
  if (ancestry_.active())
    ancestry_.add(*node);
  if (parent && addresses_.active())
    addresses_.add(*node);
  if (journal_)
    journal_->push_back(OpInsert{parent ? parent->key : std::string(), static_cast<int>(row),
                                 NodeData{node->key, node->text, node->tag, {}}});
  if (tell)
    for (auto *o : observers_)
      o->inserted(node);
  return node;
}

Node *Tree::addRoot(std::string key, std::string text, Tag tag) {
  return insertAt(nullptr, roots_.size(), std::move(key), std::move(text), std::move(tag));
}

Node *Tree::addChild(std::string_view parentKey, std::string key, std::string text, Tag tag) {
  Node *parent = find(parentKey);
  if (!parent)
    return nullptr;
  return addChild(*parent, std::move(key), std::move(text), std::move(tag));
}

Node *Tree::addChild(Node &parent, std::string key, std::string text, Tag tag) {
  return insertAt(&parent, parent.children.size(), std::move(key), std::move(text), std::move(tag));
}

Node *Tree::addBefore(std::string_view siblingKey, std::string key, std::string text, Tag tag) {
  Node *sibling = find(siblingKey);
  if (!sibling)
    return nullptr;
  return insertAt(sibling->parent, static_cast<std::size_t>(rowOf(*sibling)), std::move(key),
                  std::move(text), std::move(tag));
}

Node *Tree::addAfter(std::string_view siblingKey, std::string key, std::string text, Tag tag) {
  Node *sibling = find(siblingKey);
  if (!sibling)
    return nullptr;
  return insertAt(sibling->parent, static_cast<std::size_t>(rowOf(*sibling)) + 1, std::move(key),
                  std::move(text), std::move(tag));
}

const ChildList &Tree::siblingsOf(const Node &node) const {
  return node.parent ? node.parent->children : roots_;
}

int Tree::rowOf(const Node &node) const {
  const auto &list = siblingsOf(node);
  const std::size_t row = list.rowOf(node);
  // After the list's rowOf slots and rows agree; a node that is not found at its own slot gives
  // -1.
  return row < list.slots_.size() && list.slots_[row] == &node ? static_cast<int>(row) : -1;
}

Node *Tree::previousSibling(const Node &node) const {
  const int row = rowOf(node);
  return row > 0 ? siblingsOf(node)[static_cast<std::size_t>(row - 1)] : nullptr;
}

Node *Tree::nextSibling(const Node &node) const {
  const int row = rowOf(node);
  const auto &list = siblingsOf(node);
  return row >= 0 && static_cast<std::size_t>(row) + 1 < list.size()
             ? list[static_cast<std::size_t>(row) + 1]
             : nullptr;
}

bool Tree::holds(const Node &node) const {
  for (const Node *n = &node; n != nullptr; n = n->parent)
    if (rowOf(*n) < 0)
      return false;
  return true;
}

bool Tree::isInSubtree(const Node &node, const Node &top) const {
  if (&node == &top)
    return true;
  // A leaf encloses nothing but itself, so neither the walk nor the index is needed.
  if (top.children.empty())
    return false;
  // Menus are seldom deep: a short walk up settles most questions. Past it, the index over
  // the whole tree answers in logarithmic time (built here the first time it is needed).
  constexpr int kShortWalk = 16;
  const Node *n = node.parent;
  for (int i = 0; n && i < kShortWalk; ++i, n = n->parent)
    if (n == &top)
      return true;
  // The walk ran out of parents without meeting top. If n is still set, 16 ancestors were checked
  // and the rest is left to the index.
  if (!n)
    return false;
  if (!ancestry_.active())
    ancestry_.build(roots_);
  return ancestry_.holds(top, node);
}

Node *Tree::firstChildAt(const Node &parent, std::int64_t address,
                         bool (*accept)(const Node &)) const {
  if (!addresses_.active())
    addresses_.build(roots_, index_.size());
  const ChildAddressIndex::Children *children = addresses_.find(parent, address);
  if (!children)
    return nullptr;
  Node *first = accept(*children->first) ? children->first : nullptr;
  for (Node *child : children->more)
    if (accept(*child) && (!first || rowOf(*child) < rowOf(*first)))
      first = child;
  return first;
}

void Tree::unindex(Node &top) {
  // Without recursion: a chain of menus may be as deep as the tree is large. The index owns
  // every node; each goes back to the pool.
  std::vector<Node *> stack{&top};
  while (!stack.empty()) {
    Node *node = stack.back();
    stack.pop_back();
    for (Node *child : node->children)
      stack.push_back(child);
    if (selected_ == node)
      selected_ = nullptr;
    if (ancestry_.active())
      ancestry_.release(*node);
    if (node->parent && addresses_.active())
      addresses_.erase(*node);
    index_.erase(node);
    releaseNode(node);
  }
}

bool Tree::remove(std::string_view key) {
  Node *node = find(key);
  if (!node)
    return false;
  const bool tell = notifying();
  if (tell)
    for (auto *o : observers_)
      o->aboutToRemove(node);
  Node *parent = node->parent;
  auto &list = childList(parent);
  // The row is worked out only for those who hear of it.
  const int row = tell || journal_ ? rowOf(*node) : -1;
  // The subtree is copied while it is still whole; unindex below wipes its nodes.
  if (journal_)
    journal_->push_back(OpRemove{parent ? parent->key : std::string(), row, captureSubtree(*node)});
  // This may build the ancestry index, so it has to run while the node is still in its list;
  // otherwise detach would look for tokens that were never laid out.
  const bool wasSelected = selected_ != nullptr && isInSubtree(*selected_, *node);
  list.erase(node);
  if (ancestry_.active())
    ancestry_.detach(*node);
  // Must follow detach: the tokens released here may be handed out again and must no longer be
  // part of the main sequence.
  unindex(*node);
  if (tell) {
    for (auto *o : observers_)
      o->removed(parent, row);
    if (wasSelected)
      for (auto *o : observers_)
        o->selectionChanged(nullptr);
  }
  return true;
}

bool Tree::moveToLastChild(std::string_view key, std::string_view newParentKey) {
  Node *node = find(key);
  Node *newParent = find(newParentKey);
  if (!node || !newParent || isInSubtree(*newParent, *node))
    return false;
  if (node->parent == newParent && newParent->children.back() == node)
    return true; // already the last child
  // The row is counted without the node itself: as one of three children it goes to row 2, from
  // elsewhere to row 3.
  const int row = static_cast<int>(newParent->children.size()) - (node->parent == newParent);
  return moveNode(*node, newParent, row);
}

bool Tree::moveTo(std::string_view key, std::string_view newParentKey, int row) {
  Node *node = find(key);
  // An empty key stands for the root level, while a key that is not found refuses the move.
  Node *newParent = newParentKey.empty() ? nullptr : find(newParentKey);
  if (!node || (!newParentKey.empty() && !newParent) ||
      (newParent && isInSubtree(*newParent, *node)))
    return false;
  return moveNode(*node, newParent, row);
}

bool Tree::moveNode(Node &node, Node *newParent, int row) {
  auto &from = childList(node.parent);
  auto &to = childList(newParent);
  const bool sameList = node.parent == newParent;
  const int limit = static_cast<int>(to.size()) - (sameList ? 1 : 0);
  row = std::clamp(row, 0, limit);
  const bool tell = notifying();
  // The old row matters when the node stays in its list, and to those who hear of the move;
  // a move to the end of another list (what the analysis does) needs none.
  const int fromRow = sameList || tell || journal_ ? rowOf(node) : -1;
  if (sameList && row == fromRow)
    return true;
  if (tell) {
    // Observers are told the destination as a row of the list before the node leaves it.
    const int destination = sameList && row > fromRow ? row + 1 : row;
    for (auto *o : observers_)
      o->aboutToMove(&node, newParent, destination);
  }
  const std::string fromParentKey = journal_ && node.parent ? node.parent->key : std::string();
  if (ancestry_.active())
    ancestry_.detach(node);
  from.erase(&node);
  if (node.parent && addresses_.active())
    addresses_.erase(node);
  node.parent = newParent;
  if (newParent && addresses_.active())
    addresses_.add(node);
  if (static_cast<std::size_t>(row) == to.size()) {
    node.slot = to.slots_.size();
    to.slots_.push_back(&node);
  } else {
    to.insert(static_cast<std::size_t>(row), &node);
  }
  if (ancestry_.active())
    ancestry_.attach(node);
  if (journal_)
    journal_->push_back(
        OpMove{node.key, fromParentKey, fromRow, newParent ? newParent->key : std::string(), row});
  if (tell)
    for (auto *o : observers_)
      o->moved(&node);
  return true;
}

Node *Tree::insertSubtree(std::string_view parentKey, int row, const NodeData &data) {
  Node *parent = parentKey.empty() ? nullptr : find(parentKey);
  if (!parentKey.empty() && !parent)
    return nullptr;
  // A negative row becomes 0, and insertAt cuts one that is too large.
  Node *node =
      insertAt(parent, static_cast<std::size_t>(std::max(row, 0)), data.key, data.text, data.tag);
  if (!node)
    return nullptr;
  // Depth first without recursion, in the order a recursive copy would take: each child is
  // appended below the node made for its parent, then its own children follow.
  struct Frame {
    Node *made;
    const NodeData *from;
    std::size_t next;
  };
  std::vector<Frame> stack{{node, &data, 0}};
  while (!stack.empty()) {
    Frame &f = stack.back();
    if (f.next == f.from->children.size()) {
      stack.pop_back();
      continue;
    }
    // next advances before the push below, which may move the frames and leave f dangling.
    const NodeData &child = f.from->children[f.next++];
    // A child whose key is already taken gets no frame, so its whole subtree is skipped while its
    // siblings are still copied.
    if (Node *c = insertAt(f.made, f.made->children.size(), child.key, child.text, child.tag))
      stack.push_back({c, &child, 0});
  }
  return node;
}

void Tree::setText(Node &node, std::string text) {
  // Recorded before the assignment, while node.text still holds the old text.
  if (journal_)
    journal_->push_back(OpText{node.key, node.text, text});
  node.text = std::move(text);
  if (notifying())
    for (auto *o : observers_)
      o->changed(&node);
}

void Tree::setTag(Node &node, Tag tag) {
  if (journal_)
    journal_->push_back(OpTag{node.key, node.tag, tag});
  node.tag = std::move(tag);
  if (notifying())
    for (auto *o : observers_)
      o->changed(&node);
}

void Tree::select(Node *node) {
  if (selected_ == node)
    return;
  selected_ = node;
  if (notifying())
    for (auto *o : observers_)
      o->selectionChanged(node);
}

void Tree::clear() {
  const bool tell = notifying();
  if (tell)
    for (auto *o : observers_)
      o->aboutToReset();
  roots_ = ChildList();
  index_.clear();
  freeNodes_.clear();
  blocks_.clear();
  blockUsed_ = 0;
  ancestry_.clear();
  addresses_.clear();
  selected_ = nullptr;
  if (tell)
    for (auto *o : observers_)
      o->reset();
}

void Tree::beginBatch() {
  // Batches nest and only the outermost speaks. The counter is tested directly because notifying()
  // is already false by now.
  if (batch_++ == 0)
    for (auto *o : observers_)
      o->aboutToReset();
}

void Tree::endBatch() {
  // Each endBatch must match a beginBatch, or the count never returns to 0 at the right moment.
  if (--batch_ == 0)
    for (auto *o : observers_)
      o->reset();
}

// The pointer is kept but not owned. Observers must not be added or removed from within a
// callback, since the loops above iterate over this vector.
void Tree::addObserver(TreeObserver *observer) { observers_.push_back(observer); }

void Tree::removeObserver(TreeObserver *observer) {
  // Takes out every entry of the observer, and does nothing if there is none.
  observers_.erase(std::remove(observers_.begin(), observers_.end(), observer), observers_.end());
}

} // namespace tirvol
