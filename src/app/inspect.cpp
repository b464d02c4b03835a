/*
 * Builds the texts for node tooltips and the preview of the selected key's menu. A tooltip starts
 * from an address, taken from the node's key or, for a key node, read from its slot in the image,
 * and describeTarget tells what lies there. Nothing here changes the image or the model.
 */
#include "app/inspect.h"

#include <sstream>

#include "core/bytes.h"
#include "menus/kinds.h"
#include "menus/records.h"
#include "text/cp1251.h"

namespace tirvol {

namespace {

std::string hex(std::uint32_t v) { return "0x" + hexUpper(v); }

// Stops at the first position without a byte, so an address four bytes before the end shows four
// pairs.
std::string bytesAt(const Firmware &fw, std::int64_t at) {
  static constexpr char digits[] = "0123456789ABCDEF";
  std::string out;
  for (std::int64_t i = 0; i < 16; ++i) {
    const auto b = byteAt(fw.bin, at + i);
    if (!b)
      break;
    if (i)
      out += ' ';
    out += digits[*b >> 4];
    out += digits[*b & 15];
  }
  return out.empty() ? "за пределами образа" : out;
}

// What lies at an address: a menu with its item count, or a command.
std::string describeTarget(const Firmware &fw, const Model &model, std::int64_t address) {
  std::ostringstream out;
  out << "Адрес: " << hex(static_cast<std::uint32_t>(address)) << '\n';
  std::int32_t running = 0;
  const auto menu = decodeMenu(fw.bin, address, model.marks, running);
  if (menu.isMenu)
    out << "Меню, пунктов: " << menu.items.size() << '\n';
  else
    out << "Команда\n";
  out << bytesAt(fw, address);
  return out.str();
}

} // namespace

std::string nodeTooltip(const Firmware &fw, const Model &model, const Node &node) {
  // A node whose key is too short to carry an address gets no tooltip.
  if (node.key.size() < 2)
    return {};
  if (kindOf(node) == NodeKind::Key) {
    const auto *slot = tagNumber(node.tag);
    if (!slot)
      return {};
    const auto target = readBE32(fw.bin, *slot);
    std::string head = "Слот кнопки: " + hex(static_cast<std::uint32_t>(*slot)) + '\n';
    if (!target)
      return head + "за пределами образа";
    // The unsigned cast keeps an address with the top bit set from turning negative when widened
    // to 64 bits.
    return head + describeTarget(fw, model, static_cast<std::uint32_t>(*target));
  }
  return describeTarget(fw, model, keyAddress(node.key));
}

PhonePreview phonePreview(const Model &model) {
  PhonePreview p;
  const Node *sel = model.lmenu.selected();
  if (!sel)
    return p;
  // An item leads to its key, so both show the same menu.
  const Node *key = keyOf(*sel);
  p.valid = true;
  const KeyText parts = splitKeyText(key->text);
  p.keyName = cp1251ToUtf8(parts.name);
  p.title = cp1251ToUtf8(parts.title);
  for (std::size_t i = 0; i < key->children.size(); ++i) {
    p.items.push_back(cp1251ToUtf8(key->children[i]->text));
    // Matched by node identity, not text, so items with equal texts stay apart.
    if (key->children[i] == sel)
      p.selected = static_cast<int>(i);
  }
  return p;
}

} // namespace tirvol
