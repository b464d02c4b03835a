#pragma once
// The texts of the key tree as the opening loaded them, by node key: what an edit is told
// apart against. One flat table built once per opening, a hundred thousand keys and their
// items without an allocation per entry (the keys and texts are short and stay inline).

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "menus/Tree.h"

namespace tirvol {

class OpenedTexts {
public:
  // Every key of the tree and every item of a key, with the text each has now.
  void remember(const Tree &keys);
  // The text the node with key had when remembered; nullptr for a node added since.
  [[nodiscard]] const std::string *find(std::string_view key) const;

private:
  struct Entry {
    std::string key, text;
  };
  void add(const Node &node);

  std::vector<Entry> entries_;
  // Open addressing with linear probing, a power of two long and at most half full: each
  // slot is 1 + an index into entries_, or 0 when empty.
  std::vector<std::uint32_t> slots_;
};

} // namespace tirvol
