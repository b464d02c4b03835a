// The name-and-number sections: [keys], [menu] and [add]. An entry is name "=" number,
// optionally "," and a tag (a patch list, which may itself hold commas).

#include <algorithm>
#include <optional>
#include <string>

#include "map/mapread.h"
#include "map/numbers.h"
#include "text/cp1251.h"

namespace tirvol {

// Returns nullptr for a good entry, otherwise the reason to skip the line, which the apply
// functions pass on. Name and tag are views into text, so text must outlive the entry. After a
// refusal the entry may be partly filled.
const char *parseNamedEntry(std::string_view text, NamedEntry &entry) {
  const auto eq = text.find('=');
  if (eq == std::string_view::npos)
    return skip::kNoEquals;
  entry.name = text.substr(0, eq);
  const std::string_view rest = text.substr(eq + 1);
  const auto comma = rest.find(',');
  const std::string_view number = rest.substr(0, comma);
  // Only the first comma splits: "Call=12,a,b" gives number 12 and tag "a,b".
  entry.tag = comma == std::string_view::npos ? std::string_view() : rest.substr(comma + 1);
  const MapNumber n = readMapNumber(hexPrefixToAmpH(number), true);
  if (!n.fits)
    return skip::kTooLong;
  if (n.value <= 0)
    return skip::kNotPositive;
  entry.number = n.value;
  return nullptr;
}

namespace {

Tag patchListTag(std::string_view tag) {
  if (tag.empty())
    return {};
  return std::string(tag);
}

constexpr int kMaxMenuDepth = 255;

} // namespace

const char *applyKeysEntry(std::string_view text, Model &model) {
  NamedEntry e;
  if (const char *reason = parseNamedEntry(text, e))
    return reason;
  // The key comes from the lower-cased name, so names differing only in case collide and the later
  // one is skipped; the node keeps the spelling as written.
  if (!model.lmenu.addRoot(nodeKey('k', lowerCp1251(e.name)), std::string(e.name), e.number))
    return skip::kDuplicate;
  return nullptr;
}

const char *applyAddEntry(std::string_view text, Model &model, MenuNesting &nesting) {
  NamedEntry e;
  if (const char *reason = parseNamedEntry(text, e))
    return reason;
  if (!nesting.commands)
    nesting.commands = model.tMenu.find("p");
  if (!nesting.commands ||
      !model.tMenu.addChild(*nesting.commands, nodeKey('p', std::to_string(e.number)),
                            std::string(e.name), patchListTag(e.tag)))
    return skip::kDuplicate;
  return nullptr;
}

const char *applyMenuEntry(std::string_view text, Model &model, MenuNesting &nesting) {
  NamedEntry e;
  if (const char *reason = parseNamedEntry(text, e))
    return reason;
  // For a name of nothing but spaces the search gives npos; the size then stands in, so substr
  // stays in range and the name is empty.
  const std::size_t spaces = std::min(e.name.find_first_not_of(' '), e.name.size());
  const int depth = static_cast<int>(std::min<std::size_t>(spaces, kMaxMenuDepth));
  const std::string_view name = e.name.substr(spaces);

  // Placed against the previous node: deeper (by any number of spaces) is one level below
  // it, the same depth beside it, shallower beside its ancestor at that depth.
  if (!nesting.menus)
    nesting.menus = model.tMenu.find("m");
  Node *parent = nullptr;
  int newDepth = depth;
  if (depth == 0) {
    parent = nesting.menus;
  } else if (!nesting.previous) {
    return skip::kNoPrevious;
  } else if (depth > nesting.depth) {
    parent = nesting.previous;
    // The tree level is recorded, not the count of spaces: four spaces after a top-level item give
    // depth 1.
    newDepth = nesting.depth + 1;
  } else {
    Node *ancestor = nesting.previous;
    // From a previous node at depth 3, one space climbs two steps to the ancestor at depth 1,
    // whose parent takes the new node.
    for (int d = nesting.depth; d > depth && ancestor->parent; --d)
      ancestor = ancestor->parent;
    parent = ancestor->parent;
  }
  if (!parent)
    parent = nesting.menus;
  if (!parent)
    return skip::kDuplicate;
  Node *node = model.tMenu.addChild(*parent, nodeKey('m', std::to_string(e.number)),
                                    std::string(name), patchListTag(e.tag));
  if (!node)
    return skip::kDuplicate;
  // Moved on only after a successful add, so a skipped line leaves the next one placed against the
  // last node added.
  nesting.previous = node;
  nesting.depth = newDepth;
  return nullptr;
}

} // namespace tirvol
