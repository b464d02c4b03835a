// [menu]: the menus of the image and their items, each entry name "=" address ("," patch
// list). Indentation nests an entry below the one before it; entries at the top name menus,
// indented ones the items of the menu above them (which may lead to a command). They go
// below the resource tree's root "m"; the analysis adds the menus it finds below "f", which
// the writer puts in this section too.

#include <algorithm>
#include <vector>

#include "core/bytes.h"
#include "map/section.h"

namespace tirvol {

namespace {

constexpr int kMaxMenuDepth = 255;

// The previous entry's node and depth, for the next one to be placed against; the root the
// top entries go below, looked up once.
struct Nesting {
  Node *previous = nullptr;
  int depth = 0;
  Node *menus = nullptr;
};

const char *read(std::string_view text, SectionRead &r) {
  NamedEntry e;
  if (const char *reason = parseNamedEntry(text, e))
    return reason;
  const std::size_t spaces = std::min(e.name.find_first_not_of(' '), e.name.size());
  const int depth = static_cast<int>(std::min<std::size_t>(spaces, kMaxMenuDepth));
  const std::string_view name = e.name.substr(spaces);

  // Placed against the previous node: deeper (by any number of spaces) is one level below
  // it, the same depth beside it, shallower beside its ancestor at that depth.
  auto &nesting = r.state<Nesting>();
  if (!nesting.menus)
    nesting.menus = r.model.tMenu.find("m");
  Node *parent = nullptr;
  int newDepth = depth;
  if (depth == 0) {
    parent = nesting.menus;
  } else if (!nesting.previous) {
    return skip::kNoPrevious;
  } else if (depth > nesting.depth) {
    parent = nesting.previous;
    newDepth = nesting.depth + 1;
  } else {
    Node *ancestor = nesting.previous;
    for (int d = nesting.depth; d > depth && ancestor->parent; --d)
      ancestor = ancestor->parent;
    parent = ancestor->parent;
  }
  if (!parent)
    parent = nesting.menus;
  if (!parent)
    return skip::kDuplicate;
  Node *node = r.model.tMenu.addChild(*parent, nodeKey('m', std::to_string(e.number)),
                                      std::string(name), patchListTag(e.tag));
  if (!node)
    return skip::kDuplicate;
  nesting.previous = node;
  nesting.depth = newDepth;
  return nullptr;
}

void write(std::string &out, const Firmware &, const Model &model) {
  appendMapLine(out, "[menu]");
  writeTreeEntries(out, model.tMenu, "m");
  writeTreeEntries(out, model.tMenu, "f");
}

// An entry whose address holds no menu in the old image (an item leading to a command) is
// found by its bytes; a menu by its words.
void portPrepare(SectionPort &p) {
  NamedEntry e;
  if (parseNamedEntry(p.text, e))
    return;
  if (byteAt(p.oldImage().bin, e.number) != p.marks().initMark)
    p.wantBytes(e.number);
}

// A line below a dropped one moves up by one level per dropped ancestor.
bool port(SectionPort &p) {
  NamedEntry e;
  if (parseNamedEntry(p.text, e))
    return false;
  auto &nesting = p.state<std::vector<std::pair<int, bool>>>(); // depth as written, dropped
  const auto depth = static_cast<int>(std::min(e.name.find_first_not_of(' '), e.name.size()));
  while (!nesting.empty() && nesting.back().first >= depth)
    nesting.pop_back();
  const auto droppedAbove = static_cast<int>(
      std::count_if(nesting.begin(), nesting.end(), [](const auto &n) { return n.second; }));
  const auto bytes = p.bytesInNew();
  const bool kept = p.rewrite(e, bytes ? *bytes : p.menuInNew(e.number));
  nesting.emplace_back(depth, !kept);
  if (kept && droppedAbove > 0)
    p.out.erase(0, static_cast<std::size_t>(std::min(droppedAbove, depth)));
  return kept;
}

void check(SectionCheck &c) {
  NamedEntry e;
  if (parseNamedEntry(c.text, e))
    return;
  const auto &bin = c.image().bin;
  const auto size = static_cast<std::int64_t>(bin.size());
  // An indented entry is an item of the menu above it, which may be a command; an entry at
  // the top of the section names a menu.
  const bool item = !e.name.empty() && e.name.front() == ' ';
  const std::uint8_t open = c.map().marks.initMark;
  if (e.number >= size) {
    c.finding(c.outsideImage(e.number));
  } else if (!item && byteAt(bin, e.number) != open) {
    c.finding("по адресу " + mapHex(e.number) + " не начинается меню: байт " +
              mapByte(bin[static_cast<std::size_t>(e.number)]) + ", а запись открытия — " +
              mapByte(open));
  }
  // An item names what a menu leads to, which [add] or another menu may list too.
  if (!item)
    c.sameAddress(e.number);
}

} // namespace

extern const MapSectionRow kMenuSection{
    .header = "[menu]",
    .tree = &Model::tMenu,
    .reportPlace = 0,
    .read = read,
    .write = write,
    .portPrepare = portPrepare,
    .port = port,
    .check = check,
};

} // namespace tirvol
