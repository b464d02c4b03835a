/*
 * Translates between the image's menu records and plain lists of items. Decoding walks fixed-size
 * records and reacts to their opcodes, while encoding lays out the same sequence in one buffer
 * sized beforehand. Item texts are numbered by counting up from the list header, in both
 * directions.
 */
#include "menus/records.h"

#include <array>
#include <cstring>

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
    // The loop condition has already placed all 16 bytes inside the image, so the optionals read
    // at offsets 2 and 8 hold values. Records with other opcodes, the open record among them, are
    // stepped over.
    if (op == marks.titleMark) {
      if (!menu.title)
        menu.title = *readBE16(bin, r + 2);
    } else if (op == marks.menuMark) {
      runningText = *readBE16(bin, r + 2);
    } else if (op == marks.firstMark || op == marks.nextMark || op == marks.endsMark) {
      const auto target = static_cast<std::uint32_t>(*readBE32(bin, r + 8));
      menu.items.push_back({target, runningText});
      // The count is the caller's variable, so it carries on into the next menu decoded.
      ++runningText;
    }
  }
  return menu;
}

std::vector<std::uint8_t> encodeMenu(const Marks &marks, std::optional<std::uint16_t> title,
                                     std::uint16_t firstText, std::span<const EncodeItem> items) {
  using Record = std::array<std::uint8_t, kRecordSize>;
  // Open, list header and close make the 3; two items with a title give 6 records, 96 bytes. The
  // append helper copies without growing the buffer, so this count must match the calls below.
  std::vector<std::uint8_t> out(static_cast<std::size_t>(kRecordSize) *
                                (3 + items.size() + (title ? 1 : 0)));
  std::size_t pos = 0;
  auto append = [&out, &pos](const Record &r) {
    std::memcpy(out.data() + pos, r.data(), r.size());
    pos += r.size();
  };
  auto hi = [](unsigned v) { return static_cast<std::uint8_t>(v >> 8); };
  auto lo = [](unsigned v) { return static_cast<std::uint8_t>(v); };

  // Bytes not named in a Record's braces are zero.
  append(Record{marks.initMark});
  if (title)
    append(Record{marks.titleMark, marks.codeMark, hi(*title), lo(*title), 0, marks.codetitleMark});
  append(Record{marks.menuMark, marks.codeMark, hi(firstText), lo(firstText), 0,
                static_cast<std::uint8_t>(items.size()), marks.codemenuMark[0],
                marks.codemenuMark[1]});
  unsigned text = firstText;
  for (const auto &item : items) {
    const auto t = longToBytes(item.target);
    // The text number is cut to 16 bits: after 0xFFFF the next item gets 0.
    append(Record{item.opcode, 0x0A, 0, 0, 0, 0, 0, 0, t[0], t[1], t[2], t[3], hi(text & 0xFFFF),
                  lo(text)});
    ++text;
  }
  append(Record{marks.retmenuMark, 0x01});
  return out;
}

} // namespace tirvol
