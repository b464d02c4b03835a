/*
 * Takes by-value snapshots of subtrees and replays journal entries against a live tree. Redo and
 * undo test which alternative an entry holds and pass its fields to the same small helpers, with
 * the before and after sides swapped. Nodes are looked up by key at each step, since a remove
 * followed by an insert puts a new node under the old key.
 */
#include "menus/TreeOps.h"

namespace tirvol {

NodeData captureSubtree(const Node &node) {
  NodeData data{node.key, node.text, node.tag, {}};
  data.children.reserve(node.children.size());
  // Recursion copies the children in order, so the snapshot holds no pointers into the tree.
  for (const Node *child : node.children)
    data.children.push_back(captureSubtree(*child));
  return data;
}

namespace {

bool insert(Tree &tree, const std::string &parentKey, int row, const NodeData &node) {
  return tree.insertSubtree(parentKey, row, node) != nullptr;
}

bool removeAt(Tree &tree, const std::string &key) { return tree.remove(key); }

bool setText(Tree &tree, const std::string &key, const std::string &text) {
  Node *node = tree.find(key);
  if (!node)
    return false;
  tree.setText(*node, text);
  return true;
}

bool setTag(Tree &tree, const std::string &key, const Tag &tag) {
  Node *node = tree.find(key);
  if (!node)
    return false;
  tree.setTag(*node, tag);
  return true;
}

} // namespace

bool redoOp(Tree &tree, const TreeOp &op) {
  if (const auto *o = std::get_if<OpInsert>(&op))
    return insert(tree, o->parentKey, o->row, o->node);
  if (const auto *o = std::get_if<OpRemove>(&op))
    return removeAt(tree, o->node.key);
  if (const auto *o = std::get_if<OpText>(&op))
    return setText(tree, o->key, o->after);
  if (const auto *o = std::get_if<OpTag>(&op))
    return setTag(tree, o->key, o->after);
  // std::get throws if the entry holds another alternative, so a new kind of change needs its own
  // branch above.
  const auto &m = std::get<OpMove>(op);
  return tree.moveTo(m.key, m.toParent, m.toRow);
}

bool undoOp(Tree &tree, const TreeOp &op) {
  if (const auto *o = std::get_if<OpInsert>(&op))
    return removeAt(tree, o->node.key);
  if (const auto *o = std::get_if<OpRemove>(&op))
    return insert(tree, o->parentKey, o->row, o->node);
  if (const auto *o = std::get_if<OpText>(&op))
    return setText(tree, o->key, o->before);
  if (const auto *o = std::get_if<OpTag>(&op))
    return setTag(tree, o->key, o->before);
  const auto &m = std::get<OpMove>(op);
  return tree.moveTo(m.key, m.fromParent, m.fromRow);
}

} // namespace tirvol
