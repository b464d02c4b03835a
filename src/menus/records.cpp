#include "menus/records.h"

namespace tirvol {

DecodedMenu decodeMenu(ByteView bin, std::int64_t address, const Marks &marks,
                       std::int32_t &runningText) {
  DecodedMenu menu;
  const auto first = byteAt(bin, address);
  if (!first || *first != marks.initMark)
    return menu;
  menu.isMenu = true;
  // Walk from the open record itself; a walk without a close record ends where the next
  // record would no longer lie wholly inside the image.
  for (std::int64_t r = address; inRange(bin.size(), r, kRecordSize); r += kRecordSize) {
    const std::uint8_t op = bin[static_cast<std::size_t>(r)];
    if (op == marks.retmenuMark)
      break;
    if (op == marks.titleMark) {
      if (!menu.title)
        menu.title = *readBE16(bin, r + 2);
    } else if (op == marks.menuMark) {
      runningText = *readBE16(bin, r + 2);
    } else if (op == marks.firstMark || op == marks.nextMark || op == marks.endsMark) {
      const auto target = static_cast<std::uint32_t>(*readBE32(bin, r + 8));
      menu.items.push_back({target, runningText});
      ++runningText;
    }
  }
  return menu;
}

std::vector<std::uint8_t> encodeMenu(const Marks &marks, std::optional<std::uint16_t> title,
                                     std::uint16_t firstText, std::span<const EncodeItem> items) {
  std::vector<std::uint8_t> out;
  out.reserve(static_cast<std::size_t>(kRecordSize) * (3 + items.size() + (title ? 1 : 0)));
  auto record = [&out]() -> std::uint8_t * {
    out.resize(out.size() + kRecordSize, 0);
    return out.data() + out.size() - kRecordSize;
  };
  record()[0] = marks.initMark;
  if (title) {
    auto *r = record();
    r[0] = marks.titleMark;
    r[1] = marks.codeMark;
    r[2] = static_cast<std::uint8_t>(*title >> 8);
    r[3] = static_cast<std::uint8_t>(*title);
    r[5] = marks.codetitleMark;
  }
  {
    auto *r = record();
    r[0] = marks.menuMark;
    r[1] = marks.codeMark;
    r[2] = static_cast<std::uint8_t>(firstText >> 8);
    r[3] = static_cast<std::uint8_t>(firstText);
    r[5] = static_cast<std::uint8_t>(items.size());
    r[6] = marks.codemenuMark[0];
    r[7] = marks.codemenuMark[1];
  }
  std::uint16_t text = firstText;
  for (const auto &item : items) {
    auto *r = record();
    r[0] = item.opcode;
    r[1] = 0x0A;
    const auto t = longToBytes(item.target);
    r[8] = t[0];
    r[9] = t[1];
    r[10] = t[2];
    r[11] = t[3];
    r[12] = static_cast<std::uint8_t>(text >> 8);
    r[13] = static_cast<std::uint8_t>(text);
    ++text;
  }
  {
    auto *r = record();
    r[0] = marks.retmenuMark;
    r[1] = 0x01;
  }
  return out;
}

} // namespace tirvol
