// [add]: the commands, each entry name "=" address ("," patch list), below the resource
// tree's root "p". A command is code somewhere in the image that a menu item or a key leads
// to; the port finds it by its bytes.

#include "map/section.h"

namespace tirvol {

namespace {

// The root the entries go below, looked up once.
struct Commands {
  Node *root = nullptr;
};

const char *read(std::string_view text, SectionRead &r) {
  NamedEntry e;
  if (const char *reason = parseNamedEntry(text, e))
    return reason;
  auto &commands = r.state<Commands>();
  if (!commands.root)
    commands.root = r.model.tMenu.find("p");
  if (!commands.root ||
      !r.model.tMenu.addChild(*commands.root, nodeKey('p', std::to_string(e.number)),
                              std::string(e.name), patchListTag(e.tag)))
    return skip::kDuplicate;
  return nullptr;
}

void write(std::string &out, const Firmware &, const Model &model) {
  appendMapLine(out, "[add]");
  writeTreeEntries(out, model.tMenu, "p");
}

void portPrepare(SectionPort &p) {
  NamedEntry e;
  if (!parseNamedEntry(p.text, e))
    p.wantBytes(e.number);
}

bool port(SectionPort &p) {
  NamedEntry e;
  if (parseNamedEntry(p.text, e))
    return false;
  return p.rewrite(e, p.bytesInNew().value_or(Found{}));
}

void check(SectionCheck &c) {
  NamedEntry e;
  if (parseNamedEntry(c.text, e))
    return;
  if (e.number >= static_cast<std::int64_t>(c.image().bin.size()))
    c.finding(c.outsideImage(e.number));
  c.sameAddress(e.number);
}

} // namespace

extern const MapSectionRow kAddSection{
    .header = "[add]",
    .tree = &Model::tMenu,
    .reportPlace = 1,
    .read = read,
    .write = write,
    .portPrepare = portPrepare,
    .port = port,
    .check = check,
};

} // namespace tirvol
