/*
 * Takes a snapshot of the key tree's texts and looks them up by node key. remember() measures the
 * roots and their children, reserves once, then add() appends each key and text to one buffer and
 * links it from a hash slot. find() has to probe in the same order as add(). The views it returns
 * point into that buffer, so they last until the next remember().
 */
#include "app/OpenedTexts.h"

#include <bit>
#include <functional>

namespace tirvol {

namespace {
std::uint32_t hashOf(std::string_view key) {
  return static_cast<std::uint32_t>(std::hash<std::string_view>{}(key));
}
} // namespace

void OpenedTexts::remember(const Tree &keys) {
  std::size_t count = 0, size = 0;
  for (const Node *k : keys.roots()) {
    count += 1 + k->children.size();
    size += k->key.size() + k->text.size();
    for (const Node *c : k->children)
      size += c->key.size() + c->text.size();
  }
  chars_.clear();
  chars_.reserve(size);
  entries_.clear();
  entries_.reserve(count);
  // Twice the node count, rounded up to a power of two: 100 nodes get 256 slots. The free half
  // guarantees that probing meets an empty slot and ends.
  slots_ = ZeroedTable<Slot>(std::bit_ceil(std::max<std::size_t>(16, 2 * count)));
  for (const Node *k : keys.roots()) {
    add(*k);
    for (const Node *c : k->children)
      add(*c);
  }
}

void OpenedTexts::add(const Node &node) {
  const std::uint32_t hash = hashOf(node.key);
  const std::size_t mask = slots_.size() - 1;
  std::size_t i = hash & mask;
  // Keys are unique in a tree; a repeat (which the tree never holds) keeps the first text.
  for (; slots_[i].entry != 0; i = (i + 1) & mask)
    if (slots_[i].hash == hash && keyOf(entries_[slots_[i].entry - 1]) == node.key)
      return;
  entries_.push_back({chars_.size(), static_cast<std::uint32_t>(node.key.size()),
                      static_cast<std::uint32_t>(node.text.size())});
  chars_ += node.key;
  chars_ += node.text;
  // The entry is already pushed, so size() is its index plus one, and 0 stays free to mean an
  // empty slot.
  slots_[i] = {hash, static_cast<std::uint32_t>(entries_.size())};
}

std::optional<std::string_view> OpenedTexts::find(std::string_view key) const {
  // Before the first remember() there are no slots, and the mask would wrap around.
  if (slots_.empty())
    return std::nullopt;
  const std::uint32_t hash = hashOf(key);
  const std::size_t mask = slots_.size() - 1;
  for (std::size_t i = hash & mask; slots_[i].entry != 0; i = (i + 1) & mask) {
    if (slots_[i].hash != hash)
      continue;
    const Entry &e = entries_[slots_[i].entry - 1];
    if (keyOf(e) == key)
      return std::string_view(chars_).substr(e.at + e.keySize, e.textSize);
  }
  return std::nullopt;
}

} // namespace tirvol
