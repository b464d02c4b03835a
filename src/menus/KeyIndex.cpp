#include "menus/KeyIndex.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <functional>
#include <stdexcept>

#include "menus/Tree.h"

namespace tirvol {

std::size_t KeyIndex::hashOf(std::string_view key) { return std::hash<std::string_view>{}(key); }

namespace {

constexpr int kAddressBits = 48;
constexpr std::uint64_t kAddressMask = (std::uint64_t{1} << kAddressBits) - 1;

// The hash bits a slot keeps: the top ones, which the slot's place (the low bits) does not
// already tell.
std::uint64_t tagOf(std::size_t hash) {
  return static_cast<std::uint64_t>(hash) >> (8 * sizeof(std::size_t) - (64 - kAddressBits));
}

} // namespace

KeyIndex::Slot KeyIndex::slotOf(Node *node, std::size_t hash) {
  const auto address = static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(node));
  if ((address & ~kAddressMask) != 0)
    throw std::length_error("node address beyond 48 bits");
  return address | (tagOf(hash) << kAddressBits);
}

Node *KeyIndex::nodeOf(Slot slot) {
  return reinterpret_cast<Node *>(static_cast<std::uintptr_t>(slot & kAddressMask));
}

std::size_t KeyIndex::probe(std::string_view key, std::size_t hash) const {
  const std::size_t mask = slots_.size() - 1;
  const std::uint64_t tag = tagOf(hash);
  for (std::size_t i = hash & mask;; i = (i + 1) & mask) {
    const Slot s = slots_[i];
    if (!s || ((s >> kAddressBits) == tag && nodeOf(s)->key == key))
      return i;
  }
}

Node *KeyIndex::find(std::string_view key) const {
  if (size_ == 0)
    return nullptr;
  return nodeOf(slots_[probe(key, hashOf(key))]);
}

bool KeyIndex::insert(Node *node) {
  if (2 * (size_ + 1) > slots_.size())
    rebuild(std::max<std::size_t>(16, 2 * slots_.size()));
  const std::size_t hash = hashOf(node->key);
  Slot &s = slots_[probe(node->key, hash)];
  if (s)
    return false;
  s = slotOf(node, hash);
  ++size_;
  return true;
}

void KeyIndex::erase(const Node *node) {
  if (size_ == 0)
    return;
  const std::size_t mask = slots_.size() - 1;
  std::size_t hole = probe(node->key, hashOf(node->key));
  if (nodeOf(slots_[hole]) != node)
    return;
  // Backward shift: each later entry of the run that may sit in the hole moves into it, so
  // that no lookup meets an empty slot before its entry.
  for (std::size_t j = (hole + 1) & mask; slots_[j]; j = (j + 1) & mask) {
    const std::size_t home = hashOf(nodeOf(slots_[j])->key) & mask;
    // The entry at j may move to the hole when its home does not lie in (hole, j].
    const bool between = hole <= j ? (hole < home && home <= j) : (hole < home || home <= j);
    if (!between) {
      slots_[hole] = slots_[j];
      hole = j;
    }
  }
  slots_[hole] = 0;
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
  for (const Slot s : old) {
    if (!s)
      continue;
    std::size_t i = hashOf(nodeOf(s)->key) & mask;
    while (slots_[i])
      i = (i + 1) & mask;
    slots_[i] = s;
  }
}

} // namespace tirvol
