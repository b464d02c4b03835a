#include "menus/ChildAddresses.h"

#include <algorithm>
#include <functional>

#include "menus/Tree.h"

namespace tirvol {

std::size_t ChildAddressIndex::PlaceHash::operator()(const Place &p) const noexcept {
  const auto a = static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(p.parent));
  const auto b = static_cast<std::uint64_t>(p.address);
  return static_cast<std::size_t>((a ^ (b * 0x9E3779B97F4A7C15ull)) * 0xC2B2AE3D27D4EB4Full >> 7);
}

void ChildAddressIndex::build(const std::vector<Node *> &roots) {
  clear();
  active_ = true;
  // Without recursion: a chain of menus may be as deep as the tree is large.
  std::vector<Node *> stack(roots.begin(), roots.end());
  while (!stack.empty()) {
    Node *node = stack.back();
    stack.pop_back();
    for (Node *child : node->children) {
      add(*child);
      stack.push_back(child);
    }
  }
}

void ChildAddressIndex::clear() {
  children_.clear();
  active_ = false;
}

void ChildAddressIndex::add(Node &node) {
  children_[{node.parent, keyAddress(node.key)}].push_back(&node);
}

void ChildAddressIndex::erase(const Node &node) {
  const auto it = children_.find({node.parent, keyAddress(node.key)});
  if (it == children_.end())
    return;
  auto &nodes = it->second;
  if (const auto at = std::find(nodes.begin(), nodes.end(), &node); at != nodes.end()) {
    *at = nodes.back();
    nodes.pop_back();
  }
  if (nodes.empty())
    children_.erase(it);
}

const std::vector<Node *> *ChildAddressIndex::find(const Node &parent, std::int64_t address) const {
  const auto it = children_.find({&parent, address});
  return it == children_.end() ? nullptr : &it->second;
}

} // namespace tirvol
