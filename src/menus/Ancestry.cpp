/*
 * Keeps the opening and closing tokens of a forest in one splay tree and compares their positions
 * to tell whether one node encloses another. build lays out the sequence once; add, detach and
 * attach then cut and rejoin it, splaying the token at the cut to the root first. Links are
 * indices into tokens_, and 0 ends a link. Even a query reshapes the tree, though the token order
 * stays the same.
 */
#include "menus/Ancestry.h"

#include "menus/Tree.h"

namespace tirvol {

void AncestryIndex::clear() {
  tokens_.clear();
  freePairs_.clear();
}

std::uint32_t AncestryIndex::allocatePair() {
  if (!freePairs_.empty()) {
    const std::uint32_t pair = freePairs_.back();
    freePairs_.pop_back();
    return pair;
  }
  // The size is even here, so the opening token is too: after the sentinel's 2 and 3 comes the
  // pair 4 and 5.
  const auto pair = static_cast<std::uint32_t>(tokens_.size());
  tokens_.resize(tokens_.size() + 2);
  return pair;
}

std::uint32_t AncestryIndex::openOf(const Node *node) const {
  // A null node means the root level, so roots land inside the sentinel pair.
  return node ? node->euler : kSentinel;
}

void AncestryIndex::build(const std::vector<Node *> &roots) {
  clear();
  tokens_.resize(kSentinel + 2);
  // The tokens in sequence order: a depth-first walk without recursion, since a chain of
  // menus may be as deep as the tree is large.
  std::vector<std::uint32_t> order{kSentinel};
  struct Frame {
    const std::vector<Node *> *list;
    std::size_t next;
    Node *owner;
  };
  std::vector<Frame> stack{{&roots, 0, nullptr}};
  while (!stack.empty()) {
    Frame &f = stack.back();
    if (f.next == f.list->size()) {
      order.push_back(openOf(f.owner) + 1);
      stack.pop_back();
      continue;
    }
    // next advances before the push below, which may reallocate stack and leave f dangling. A root
    // with one child gives the order 2, 4, 6, 7, 5, 3.
    Node *n = (*f.list)[f.next++];
    n->euler = allocatePair();
    order.push_back(n->euler);
    stack.push_back({&static_cast<const std::vector<Node *> &>(n->children), 0, n});
  }
  buildBalanced(order, 0, order.size(), 0);
}

std::uint32_t AncestryIndex::buildBalanced(const std::vector<std::uint32_t> &order,
                                           std::size_t from, std::size_t to, std::uint32_t up) {
  if (from >= to)
    return 0;
  const std::size_t mid = from + (to - from) / 2;
  const std::uint32_t x = order[mid];
  tokens_[x].up = up;
  tokens_[x].left = buildBalanced(order, from, mid, x);
  tokens_[x].right = buildBalanced(order, mid + 1, to, x);
  update(x);
  return x;
}

void AncestryIndex::update(std::uint32_t x) {
  Token &t = tokens_[x];
  t.size = 1 + (t.left ? tokens_[t.left].size : 0) + (t.right ? tokens_[t.right].size : 0);
}

void AncestryIndex::rotate(std::uint32_t x) {
  const std::uint32_t y = tokens_[x].up;
  const std::uint32_t z = tokens_[y].up;
  if (tokens_[y].left == x) {
    const std::uint32_t b = tokens_[x].right;
    tokens_[y].left = b;
    if (b)
      tokens_[b].up = y;
    tokens_[x].right = y;
  } else {
    const std::uint32_t b = tokens_[x].left;
    tokens_[y].right = b;
    if (b)
      tokens_[b].up = y;
    tokens_[x].left = y;
  }
  tokens_[y].up = x;
  tokens_[x].up = z;
  if (z) {
    if (tokens_[z].left == y)
      tokens_[z].left = x;
    else
      tokens_[z].right = x;
  }
  // y now hangs below x, so its size must be right before x adds it up.
  update(y);
  update(x);
}

void AncestryIndex::splay(std::uint32_t x) {
  while (const std::uint32_t y = tokens_[x].up) {
    // With x and y on the same side y is rotated first; turning x twice there would lose the
    // amortised bound.
    if (const std::uint32_t z = tokens_[y].up)
      rotate((tokens_[y].left == x) == (tokens_[z].left == y) ? y : x);
    rotate(x);
  }
}

std::uint32_t AncestryIndex::position(std::uint32_t x) {
  splay(x);
  const std::uint32_t l = tokens_[x].left;
  return l ? tokens_[l].size : 0;
}

std::uint32_t AncestryIndex::join(std::uint32_t a, std::uint32_t b) {
  if (!a)
    return b;
  if (!b)
    return a;
  std::uint32_t x = a;
  while (tokens_[x].right)
    x = tokens_[x].right;
  // The last token of a has no right child, so b displaces nothing.
  splay(x);
  tokens_[x].right = b;
  tokens_[b].up = x;
  update(x);
  return x;
}

void AncestryIndex::insertAfter(std::uint32_t at, std::uint32_t segment) {
  splay(at);
  const std::uint32_t rest = tokens_[at].right;
  if (rest)
    tokens_[rest].up = 0;
  const std::uint32_t joined = join(segment, rest);
  tokens_[at].right = joined;
  tokens_[joined].up = at;
  update(at);
}

void AncestryIndex::add(Node &node) {
  const std::uint32_t open = allocatePair();
  const std::uint32_t close = open + 1;
  // All four fields are written, because a reused pair still carries its old links.
  tokens_[open] = {0, close, 0, 2};
  tokens_[close] = {0, 0, open, 1};
  node.euler = open;
  insertAfter(openOf(node.parent), open);
}

void AncestryIndex::detach(Node &node) {
  const std::uint32_t open = node.euler;
  const std::uint32_t close = open + 1;
  // Once a token is the root, what precedes or follows it is exactly one child. node.parent is not
  // read here, but attach needs it to name the new parent already.
  splay(open);
  const std::uint32_t before = tokens_[open].left;
  tokens_[before].up = 0; // the sentinel's opening token always lies before
  tokens_[open].left = 0;
  update(open);
  splay(close);
  const std::uint32_t after = tokens_[close].right;
  tokens_[after].up = 0; // and its closing token after
  tokens_[close].right = 0;
  update(close);
  join(before, after);
}

void AncestryIndex::attach(Node &node) {
  splay(node.euler); // the root of the detached stretch
  insertAfter(openOf(node.parent), node.euler);
}

void AncestryIndex::release(Node &node) {
  freePairs_.push_back(node.euler);
  node.euler = 0;
}

bool AncestryIndex::holds(const Node &top, const Node &node) {
  if (&top == &node)
    return true;
  // In the order 2, 4, 6, 7, 5, 3 the root opens at 1 and closes at 4; its child, at 2, lies
  // between.
  const std::uint32_t open = position(top.euler);
  const std::uint32_t at = position(node.euler);
  return open < at && at < position(top.euler + 1);
}

} // namespace tirvol
