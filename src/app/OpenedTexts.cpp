#include "app/OpenedTexts.h"

#include <bit>
#include <functional>

namespace tirvol {

namespace {
std::size_t hashOf(std::string_view key) { return std::hash<std::string_view>{}(key); }
} // namespace

void OpenedTexts::remember(const Tree &keys) {
  std::size_t count = 0;
  for (const Node *k : keys.roots())
    count += 1 + k->children.size();
  entries_.clear();
  entries_.reserve(count);
  slots_.assign(std::bit_ceil(std::max<std::size_t>(16, 2 * count)), 0);
  for (const Node *k : keys.roots()) {
    add(*k);
    for (const Node *c : k->children)
      add(*c);
  }
}

void OpenedTexts::add(const Node &node) {
  const std::size_t mask = slots_.size() - 1;
  for (std::size_t i = hashOf(node.key) & mask;; i = (i + 1) & mask) {
    if (slots_[i] == 0) {
      entries_.push_back({node.key, node.text});
      slots_[i] = static_cast<std::uint32_t>(entries_.size());
      return;
    }
    // Keys are unique in a tree; a repeat (which the tree never holds) keeps the last text.
    if (Entry &e = entries_[slots_[i] - 1]; e.key == node.key) {
      e.text = node.text;
      return;
    }
  }
}

const std::string *OpenedTexts::find(std::string_view key) const {
  if (slots_.empty())
    return nullptr;
  const std::size_t mask = slots_.size() - 1;
  for (std::size_t i = hashOf(key) & mask; slots_[i] != 0; i = (i + 1) & mask)
    if (const Entry &e = entries_[slots_[i] - 1]; e.key == key)
      return &e.text;
  return nullptr;
}

} // namespace tirvol
