#include "menus/ChildAddresses.h"

#include <algorithm>

#include "menus/Tree.h"

namespace tirvol {

std::size_t ChildAddressIndex::PlaceHash::operator()(const Place &p) const noexcept {
  const auto a = static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(p.parent));
  const auto b = static_cast<std::uint64_t>(p.address);
  return static_cast<std::size_t>((a ^ (b * 0x9E3779B97F4A7C15ull)) * 0xC2B2AE3D27D4EB4Full >> 7);
}

void ChildAddressIndex::build(const std::vector<Node *> &roots, std::size_t size) {
  clear();
  active_ = true;
  children_.reserve(size);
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
  Children &c = children_[{node.parent, keyAddress(node.key)}];
  if (c.first == nullptr)
    c.first = &node;
  else
    c.more.push_back(&node);
}

void ChildAddressIndex::erase(const Node &node) {
  const auto it = children_.find({node.parent, keyAddress(node.key)});
  if (it == children_.end())
    return;
  Children &c = it->second;
  if (c.first == &node) {
    if (c.more.empty()) {
      children_.erase(it);
      return;
    }
    c.first = c.more.back();
    c.more.pop_back();
  } else if (const auto at = std::find(c.more.begin(), c.more.end(), &node); at != c.more.end()) {
    *at = c.more.back();
    c.more.pop_back();
  }
}

const ChildAddressIndex::Children *ChildAddressIndex::find(const Node &parent,
                                                           std::int64_t address) const {
  const auto it = children_.find({&parent, address});
  return it == children_.end() ? nullptr : &it->second;
}

} // namespace tirvol
