#pragma once
// The nodes of a tree by key: open addressing with linear probing in one flat array of
// slots, kept at most half full. A slot is one word: the node's address in its low 48 bits
// (all a user-space address has on the systems we build for) and 16 bits of the key's hash
// above them, so that a lookup reads one slot and, only when those bits match, the node's
// key. A chained hash set would follow a pointer per bucket and per entry: on trees of a
// hundred thousand nodes each of those reads leaves the caches, and an 8-byte slot fits
// twice as many of them in the cache as a hash and a pointer would. A large table lies in
// huge pages where the system has them (allocateTable).

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "core/table.h"

namespace tirvol {

struct Node;

class KeyIndex {
public:
  [[nodiscard]] Node *find(std::string_view key) const;
  // False (and nothing changes) when a node with the same key is indexed already.
  bool insert(Node *node);
  void erase(const Node *node);
  // Room for count nodes without growing.
  void reserve(std::size_t count);
  void clear();
  [[nodiscard]] std::size_t size() const { return size_; }
  [[nodiscard]] bool empty() const { return size_ == 0; }

private:
  // Zero when empty.
  using Slot = std::uint64_t;
  [[nodiscard]] static Slot slotOf(Node *node, std::size_t hash);
  [[nodiscard]] static Node *nodeOf(Slot slot);
  [[nodiscard]] static std::size_t hashOf(std::string_view key);
  // The slot that holds key, or the empty slot where it would go.
  [[nodiscard]] std::size_t probe(std::string_view key, std::size_t hash) const;
  void rebuild(std::size_t capacity);

  ZeroedTable<Slot> slots_; // a power of two long, or empty
  std::size_t size_ = 0;
};

} // namespace tirvol
