#pragma once
// The nodes of a tree by key: open addressing with linear probing in one flat array of
// (hash, node) slots, kept at most half full. A lookup reads one slot (and, on a matching
// hash, the node's key), where a chained hash set would follow a pointer per bucket and per
// entry: on trees of a hundred thousand nodes each of those reads leaves the caches. A large
// table lies in huge pages where the system has them (allocateTable).

#include <cstddef>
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
  struct Slot {
    std::size_t hash = 0;
    Node *node = nullptr;
  };
  [[nodiscard]] static std::size_t hashOf(std::string_view key);
  // The slot that holds key, or the empty slot where it would go.
  [[nodiscard]] std::size_t probe(std::string_view key, std::size_t hash) const;
  void rebuild(std::size_t capacity);

  ZeroedTable<Slot> slots_; // a power of two long, or empty
  std::size_t size_ = 0;
};

} // namespace tirvol
