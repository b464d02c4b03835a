// [keys]: the phone's keys, each named by the slot in the image that holds the address of
// what the key opens. An entry is name "=" slot; the key tree gets a root per key.

#include <unordered_map>

#include "core/bytes.h"
#include "map/section.h"
#include "text/cp1251.h"

namespace tirvol {

namespace {

const char *read(std::string_view text, SectionRead &r) {
  NamedEntry e;
  if (const char *reason = parseNamedEntry(text, e))
    return reason;
  if (!r.model.lmenu.addRoot(nodeKey('k', lowerCp1251(e.name)), std::string(e.name), e.number))
    return skip::kDuplicate;
  return nullptr;
}

// The key's name is its node key without the prefix, as the map named it (lower-cased).
void write(std::string &out, const Firmware &, const Model &model) {
  appendMapLine(out, "[keys]");
  for (const Node *key : model.lmenu.roots()) {
    const std::int32_t *slot = tagNumber(key->tag);
    if (!slot)
      continue;
    appendMapLine(out, oneLine(key->key.substr(std::min<std::size_t>(1, key->key.size()))) + "=" +
                           mapHex(*slot));
  }
}

// The key table the old slot lies in names the key; the new image's table gives its slot.
bool port(SectionPort &p) {
  NamedEntry e;
  if (parseNamedEntry(p.text, e))
    return false;
  const auto key = p.keyOfOldSlot(e.number);
  if (!key) {
    p.drop("слот не лежит в известной таблице кнопок");
    return false;
  }
  const auto slot = p.newSlotOf(*key);
  if (!slot) {
    p.drop("в новом образе таблица этой кнопки не найдена");
    return false;
  }
  p.out = std::string(e.name) + "=" + mapHex(*slot);
  p.carried(*slot != e.number);
  return true;
}

// A slot named twice, one outside the image, or one that leads to neither a menu nor a
// command the map knows.
void check(SectionCheck &c) {
  NamedEntry e;
  if (parseNamedEntry(c.text, e))
    return;
  auto &slotLine = c.state<std::unordered_map<std::int64_t, int>>();
  if (const auto [it, fresh] = slotLine.emplace(e.number, c.line); !fresh)
    c.finding("слот " + mapHex(e.number) + " уже указан в строке " + std::to_string(it->second));
  const auto &bin = c.image().bin;
  const auto value = readBE32(bin, e.number);
  if (!value) {
    c.finding("слот " + mapHex(e.number) + " за пределами образа (" + std::to_string(bin.size()) +
              " байт)");
    return;
  }
  const std::string digits = std::to_string(*value);
  const Tree &resources = c.map().tMenu;
  const bool known = resources.contains("m" + digits) || resources.contains("p" + digits);
  if (known || (*value > 0 && byteAt(bin, *value) == c.map().marks.initMark))
    return;
  c.finding("слот " + mapHex(e.number) + " держит " + mapHex(*value) +
            ": там нет меню, и карта не знает такой команды");
}

} // namespace

extern const MapSectionRow kKeysSection{
    .header = "[keys]",
    .tree = &Model::lmenu,
    .reportPlace = 2,
    .read = read,
    .write = write,
    .port = port,
    .check = check,
};

} // namespace tirvol
