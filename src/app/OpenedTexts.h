#pragma once
// The texts of the key tree as the opening loaded them, by node key: what an edit is told
// apart against. Built once per opening: the keys and texts one after the other in one
// buffer, and a flat table over them, so that a hundred thousand keys and their items take
// a few megabytes and no allocation each.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/table.h"
#include "menus/Tree.h"

namespace tirvol {

class OpenedTexts {
public:
  // Every key of the tree and every item of a key, with the text each has now.
  void remember(const Tree &keys);
  // The text the node with key had when remembered; nullopt for a node added since.
  [[nodiscard]] std::optional<std::string_view> find(std::string_view key) const;

private:
  struct Entry {
    std::size_t at; // the key in chars_, the text right after it
    std::uint32_t keySize, textSize;
  };
  struct Slot {
    std::uint32_t hash;  // the low half of the key's hash
    std::uint32_t entry; // 1 + an index into entries_, or 0 when the slot is empty
  };
  void add(const Node &node);
  [[nodiscard]] std::string_view keyOf(const Entry &e) const {
    return std::string_view(chars_).substr(e.at, e.keySize);
  }

  std::string chars_;
  std::vector<Entry> entries_;
  // Open addressing with linear probing, a power of two long and at most half full.
  ZeroedTable<Slot> slots_;
};

} // namespace tirvol
