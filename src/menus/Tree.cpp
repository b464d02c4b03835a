#include "menus/Tree.h"

#include "menus/TreeOps.h"

#include <algorithm>

namespace tirvol {

std::int64_t keyAddress(std::string_view key) {
  std::int64_t v = 0;
  for (std::size_t i = 1; i < key.size(); ++i) {
    const char c = key[i];
    if (c < '0' || c > '9')
      break;
    if (v > (INT64_MAX - 9) / 10)
      break;
    v = v * 10 + (c - '0');
  }
  return v;
}

Node *Tree::find(std::string_view key) {
  const auto it = index_.find(std::string(key));
  return it == index_.end() ? nullptr : it->second.get();
}

const Node *Tree::find(std::string_view key) const {
  const auto it = index_.find(std::string(key));
  return it == index_.end() ? nullptr : it->second.get();
}

Node *Tree::insertAt(Node *parent, std::size_t row, std::string key, std::string text, Tag tag) {
  if (index_.contains(key))
    return nullptr;
  auto &list = childList(parent);
  row = std::min(row, list.size());
  for (auto *o : observers_)
    o->aboutToInsert(parent, static_cast<int>(row));
  auto node = std::make_unique<Node>();
  node->key = key;
  node->text = std::move(text);
  node->tag = std::move(tag);
  node->parent = parent;
  Node *raw = node.get();
  index_.emplace(std::move(key), std::move(node));
  list.insert(list.begin() + static_cast<std::ptrdiff_t>(row), raw);
  if (journal_)
    journal_->push_back(OpInsert{parent ? parent->key : std::string(), static_cast<int>(row),
                                 NodeData{raw->key, raw->text, raw->tag, {}}});
  for (auto *o : observers_)
    o->inserted(raw);
  return raw;
}

Node *Tree::addRoot(std::string key, std::string text, Tag tag) {
  return insertAt(nullptr, roots_.size(), std::move(key), std::move(text), std::move(tag));
}

Node *Tree::addChild(std::string_view parentKey, std::string key, std::string text, Tag tag) {
  Node *parent = find(parentKey);
  if (!parent)
    return nullptr;
  return insertAt(parent, parent->children.size(), std::move(key), std::move(text), std::move(tag));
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

const std::vector<Node *> &Tree::siblingsOf(const Node &node) const {
  return node.parent ? node.parent->children : roots_;
}

int Tree::rowOf(const Node &node) const {
  const auto &list = siblingsOf(node);
  const auto it = std::find(list.begin(), list.end(), &node);
  return it == list.end() ? -1 : static_cast<int>(it - list.begin());
}

Node *Tree::previousSibling(const Node &node) const {
  const int row = rowOf(node);
  return row > 0 ? siblingsOf(node)[static_cast<std::size_t>(row - 1)] : nullptr;
}

Node *Tree::nextSibling(const Node &node) const {
  const int row = rowOf(node);
  const auto &list = siblingsOf(node);
  return row >= 0 && static_cast<std::size_t>(row + 1) < list.size()
             ? list[static_cast<std::size_t>(row + 1)]
             : nullptr;
}

bool Tree::isInSubtree(const Node &node, const Node &top) const {
  for (const Node *n = &node; n; n = n->parent)
    if (n == &top)
      return true;
  return false;
}

void Tree::unindex(Node &node) {
  // Children first; the node owns nothing itself, the index owns every node.
  for (Node *child : node.children)
    unindex(*child);
  if (selected_ == &node)
    selected_ = nullptr;
  index_.erase(node.key);
}

bool Tree::remove(std::string_view key) {
  Node *node = find(key);
  if (!node)
    return false;
  for (auto *o : observers_)
    o->aboutToRemove(node);
  Node *parent = node->parent;
  auto &list = childList(parent);
  const auto it = std::find(list.begin(), list.end(), node);
  const int row = static_cast<int>(it - list.begin());
  if (journal_)
    journal_->push_back(OpRemove{parent ? parent->key : std::string(), row, captureSubtree(*node)});
  list.erase(it);
  const bool wasSelected = selected_ != nullptr && isInSubtree(*selected_, *node);
  unindex(*node);
  for (auto *o : observers_)
    o->removed(parent, row);
  if (wasSelected)
    for (auto *o : observers_)
      o->selectionChanged(nullptr);
  return true;
}

bool Tree::moveToLastChild(std::string_view key, std::string_view newParentKey) {
  Node *node = find(key);
  Node *newParent = find(newParentKey);
  if (!node || !newParent || isInSubtree(*newParent, *node))
    return false;
  auto &from = childList(node->parent);
  if (node->parent == newParent && from.back() == node)
    return true; // already the last child
  const int row = static_cast<int>(newParent->children.size()) - (node->parent == newParent);
  return moveTo(key, newParentKey, row);
}

bool Tree::moveTo(std::string_view key, std::string_view newParentKey, int row) {
  Node *node = find(key);
  Node *newParent = newParentKey.empty() ? nullptr : find(newParentKey);
  if (!node || (!newParentKey.empty() && !newParent) ||
      (newParent && isInSubtree(*newParent, *node)))
    return false;
  auto &from = childList(node->parent);
  const auto it = std::find(from.begin(), from.end(), node);
  const int fromRow = static_cast<int>(it - from.begin());
  auto &to = childList(newParent);
  const int limit = static_cast<int>(to.size()) - (node->parent == newParent ? 1 : 0);
  row = std::clamp(row, 0, limit);
  if (node->parent == newParent && row == fromRow)
    return true;
  // Observers are told the destination as a row of the list before the node leaves it.
  const int destination = node->parent == newParent && row > fromRow ? row + 1 : row;
  for (auto *o : observers_)
    o->aboutToMove(node, newParent, destination);
  const std::string fromParentKey = node->parent ? node->parent->key : std::string();
  from.erase(it);
  to.insert(to.begin() + row, node);
  node->parent = newParent;
  if (journal_)
    journal_->push_back(OpMove{node->key, fromParentKey, fromRow, std::string(newParentKey), row});
  for (auto *o : observers_)
    o->moved(node);
  return true;
}

Node *Tree::insertSubtree(std::string_view parentKey, int row, const NodeData &data) {
  Node *parent = parentKey.empty() ? nullptr : find(parentKey);
  if (!parentKey.empty() && !parent)
    return nullptr;
  Node *node =
      insertAt(parent, static_cast<std::size_t>(std::max(row, 0)), data.key, data.text, data.tag);
  if (!node)
    return nullptr;
  int childRow = 0;
  for (const auto &child : data.children)
    insertSubtree(node->key, childRow++, child);
  return node;
}

void Tree::setText(Node &node, std::string text) {
  if (journal_)
    journal_->push_back(OpText{node.key, node.text, text});
  node.text = std::move(text);
  for (auto *o : observers_)
    o->changed(&node);
}

void Tree::setTag(Node &node, Tag tag) {
  if (journal_)
    journal_->push_back(OpTag{node.key, node.tag, tag});
  node.tag = std::move(tag);
  for (auto *o : observers_)
    o->changed(&node);
}

void Tree::select(Node *node) {
  if (selected_ == node)
    return;
  selected_ = node;
  for (auto *o : observers_)
    o->selectionChanged(node);
}

void Tree::clear() {
  for (auto *o : observers_)
    o->aboutToReset();
  roots_.clear();
  index_.clear();
  selected_ = nullptr;
  for (auto *o : observers_)
    o->reset();
}

void Tree::addObserver(TreeObserver *observer) { observers_.push_back(observer); }

void Tree::removeObserver(TreeObserver *observer) {
  observers_.erase(std::remove(observers_.begin(), observers_.end(), observer), observers_.end());
}

} // namespace tirvol
