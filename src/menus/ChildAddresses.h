#pragma once
// The children of every node by the address their keys stand for (keyAddress): whether a
// menu already lists an item that leads to an address is answered without walking the
// menu, however long it is. Like the ancestry index, it is built the first time the question
// is asked and is then kept current by every change of the tree.

#include <cstdint>
#include <unordered_map>
#include <vector>

namespace tirvol {

struct Node;

class ChildAddressIndex {
public:
  [[nodiscard]] bool active() const { return active_; }
  // Indexes every node below roots that has a parent; size: how many nodes the tree holds.
  void build(const std::vector<Node *> &roots, std::size_t size);
  void clear();

  // A node that now lies below its parent / one about to leave it.
  void add(Node &node);
  void erase(const Node &node);

  // The children of parent whose keys stand for address, in no particular order: the first,
  // and the others (seldom any: an item and a command of the same address).
  struct Children {
    Node *first = nullptr;
    std::vector<Node *> more;
  };
  [[nodiscard]] const Children *find(const Node &parent, std::int64_t address) const;

private:
  struct Place {
    const Node *parent;
    std::int64_t address;
    bool operator==(const Place &) const = default;
  };
  struct PlaceHash {
    std::size_t operator()(const Place &p) const noexcept;
  };
  std::unordered_map<Place, Children, PlaceHash> children_;
  bool active_ = false;
};

} // namespace tirvol
