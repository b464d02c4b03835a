#include "menus/KeyIndex.h"

#include <algorithm>
#include <bit>
#include <functional>

#include "menus/Tree.h"

namespace tirvol {

std::size_t KeyIndex::hashOf(std::string_view key) { return std::hash<std::string_view>{}(key); }

std::size_t KeyIndex::probe(std::string_view key, std::size_t hash) const {
  const std::size_t mask = slots_.size() - 1;
  for (std::size_t i = hash & mask;; i = (i + 1) & mask) {
    const Slot &s = slots_[i];
    if (!s.node || (s.hash == hash && s.node->key == key))
      return i;
  }
}

Node *KeyIndex::find(std::string_view key) const {
  if (size_ == 0)
    return nullptr;
  return slots_[probe(key, hashOf(key))].node;
}

bool KeyIndex::insert(Node *node) {
  if (2 * (size_ + 1) > slots_.size())
    rebuild(std::max<std::size_t>(16, 2 * slots_.size()));
  const std::size_t hash = hashOf(node->key);
  Slot &s = slots_[probe(node->key, hash)];
  if (s.node)
    return false;
  s = {hash, node};
  ++size_;
  return true;
}

void KeyIndex::erase(const Node *node) {
  if (size_ == 0)
    return;
  const std::size_t mask = slots_.size() - 1;
  std::size_t hole = probe(node->key, hashOf(node->key));
  if (slots_[hole].node != node)
    return;
  // Backward shift: each later entry of the run that may sit in the hole moves into it, so
  // that no lookup meets an empty slot before its entry.
  for (std::size_t j = (hole + 1) & mask; slots_[j].node; j = (j + 1) & mask) {
    const std::size_t home = slots_[j].hash & mask;
    // The entry at j may move to the hole when its home does not lie in (hole, j].
    const bool between = hole <= j ? (hole < home && home <= j) : (hole < home || home <= j);
    if (!between) {
      slots_[hole] = slots_[j];
      hole = j;
    }
  }
  slots_[hole] = Slot();
  --size_;
}

void KeyIndex::reserve(std::size_t count) {
  const std::size_t capacity = std::bit_ceil(std::max<std::size_t>(16, 2 * count));
  if (capacity > slots_.size())
    rebuild(capacity);
}

void KeyIndex::clear() {
  slots_.clear();
  size_ = 0;
}

void KeyIndex::rebuild(std::size_t capacity) {
  ZeroedTable<Slot> old(capacity);
  old.swap(slots_);
  const std::size_t mask = slots_.size() - 1;
  for (const Slot &s : old) {
    if (!s.node)
      continue;
    std::size_t i = s.hash & mask;
    while (slots_[i].node)
      i = (i + 1) & mask;
    slots_[i] = s;
  }
}

} // namespace tirvol
