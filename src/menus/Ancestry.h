#pragma once
// Which node holds which, answered in logarithmic time however deep the tree is.
//
// Every node stands for two tokens, one where its subtree opens and one where it closes, in
// one sequence: a node holds another exactly when the other's tokens lie between its own.
// The sequence is kept in a splay tree ordered by position, so a subtree (the stretch between
// a node's tokens) is cut out and put back elsewhere in O(log n), and a token's position is
// found in O(log n); all amortised. Sibling order plays no part: a new or moved node is
// placed right after its parent's opening token. A sentinel pair encloses the roots.
//
// The index is built only when a deep question is first asked (Tree answers shallow ones by
// walking up a few parents) and is then kept current by every change of the tree.

#include <cstdint>
#include <vector>

namespace tirvol {

struct Node;

class AncestryIndex {
public:
  [[nodiscard]] bool active() const { return !tokens_.empty(); }
  // Builds the sequence of the whole forest below roots.
  void build(const std::vector<Node *> &roots);
  void clear();

  // A node that is new in the tree (a leaf), placed below its parent (or among the roots).
  void add(Node &node);
  // The node with its subtree taken out and put back below its (new) parent.
  void detach(Node &node);
  void attach(Node &node);
  // Releases the tokens of a node that leaves the tree; its subtree was detached before.
  void release(Node &node);

  // True when top is node or one of its ancestors. Both must be in the tree.
  [[nodiscard]] bool holds(const Node &top, const Node &node);

private:
  struct Token {
    std::uint32_t left = 0, right = 0, up = 0, size = 0;
  };
  static constexpr std::uint32_t kSentinel = 2; // opening token of the sentinel pair

  std::uint32_t allocatePair();
  [[nodiscard]] std::uint32_t openOf(const Node *node) const;
  void update(std::uint32_t x);
  void rotate(std::uint32_t x);
  void splay(std::uint32_t x);
  [[nodiscard]] std::uint32_t position(std::uint32_t x);
  // Joins two separate trees, a's tokens before b's; returns the new root.
  std::uint32_t join(std::uint32_t a, std::uint32_t b);
  // Puts the tree rooted at segment right after token at.
  void insertAfter(std::uint32_t at, std::uint32_t segment);
  std::uint32_t buildBalanced(const std::vector<std::uint32_t> &order, std::size_t from,
                              std::size_t to, std::uint32_t up);

  std::vector<Token> tokens_; // 0 is "none"; pairs (open = even, close = open + 1)
  std::vector<std::uint32_t> freePairs_;
};

} // namespace tirvol
