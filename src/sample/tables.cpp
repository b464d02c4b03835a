// Key tables, commands and menus of the demonstration image.
//
// A command is a short run of 16-byte records that the phone executes; the editor only
// needs its address. Three of them carry the byte sequences by which the analysis
// recognises the key tables (the calendar, the WAP browser and the phone-menus command);
// the fourth table's base is the main menu itself, whose open record is followed by a
// 0x61 record and a list header with 0x17 in byte 1. Each key slot holds the address its
// key opens, and it is the first place in the image where that address occurs.

#include <cstring>
#include <initializer_list>

#include "core/bytes.h"
#include "menus/Model.h"
#include "menus/records.h"
#include "sample/layout.h"

namespace tirvol::sample {

namespace {

using Image = std::vector<std::uint8_t>;

void putBE32(Image &bin, std::uint32_t at, std::uint32_t value) {
  putBytes(bin, at, longToBytes(static_cast<std::int32_t>(value)));
}

// A 16-byte record: the given leading bytes, zeros after them.
void record(Image &bin, std::uint32_t at, std::initializer_list<std::uint8_t> head) {
  std::memset(bin.data() + at, 0, static_cast<std::size_t>(kRecordSize));
  std::size_t k = 0;
  for (const auto b : head)
    bin[at + k++] = b;
}

void writeKeyTables(Image &bin, const Plan &p) {
  std::memset(bin.data() + p.keyTables, 0, 0x40);
  putBE32(bin, p.slot(kSlotUp), p.calendar);
  putBE32(bin, p.slot(kSlotC), p.menuC);
  putBE32(bin, p.slot(kSlotAlarm), p.alarm);
  putBE32(bin, p.slot(kSlotDown), p.menuDown);
  putBE32(bin, p.slot(kSlotI), p.wapBrowser);
  putBE32(bin, p.slot(kSlotLeft), p.menuLeft);
  putBE32(bin, p.slot(kSlotRight), p.menuRight);
  putBE32(bin, p.slot(kSlotSoftRight), p.phoneMenus);
  putBE32(bin, p.slot(kSlotSoftLeft), p.mainMenu);
}

// An ordinary command: a header record with its id and enable flag, then a return record.
void writeCommand(Image &bin, const PlannedCommand &c) {
  record(bin, c.address,
         {0x1E, 0x0B, static_cast<std::uint8_t>(c.id >> 8), static_cast<std::uint8_t>(c.id), 0x00,
          static_cast<std::uint8_t>(c.enabled ? 1 : 0)});
  record(bin, c.address + 16, {0x03, 0x01});
}

void writeCalendar(Image &bin, std::uint32_t a, std::uint16_t id) {
  record(
      bin, a,
      {0x1E, 0x0B, static_cast<std::uint8_t>(id >> 8), static_cast<std::uint8_t>(id), 0x00, 0x01});
  record(bin, a + 0x10, {0x8C, 0x02, 0x00, 0x10, 0x00, 0x01});
  record(bin, a + 0x20, {0x09, 0x01, 0x00, 0x20, 0x00, 0x07});
  record(bin, a + 0x30, {0x1C, 0x12, 0x00, 0x2A});
  record(bin, a + 0x40, {0x1C, 0x12, 0x00, 0x31});
  record(bin, a + 0x50, {0x03, 0x02, 0x00, 0x0C});
  // Six records after the start: the day and month fields and the end of the view, the
  // bytes the analysis knows the calendar by.
  record(bin, a + 0x60, {0x1C, 0x12, 0x00, 0x3F});
  record(bin, a + 0x70, {0x1C, 0x12, 0x00, 0x55});
  record(bin, a + 0x80, {0x96});
}

void writeWapBrowser(Image &bin, std::uint32_t a) {
  record(bin, a, {0x8C});
  record(bin, a + 0x10, {0x1D, 0x0F, 0x00, 0x00, 0x00, 0x02, 0x00, 0x00, 0x00, 0x07});
  record(bin, a + 0x20, {0x03, 0x01});
}

void writePhoneMenus(Image &bin, std::uint32_t a) {
  record(bin, a, {0x61});
  record(bin, a + 0x10, {0x1D, 0x05, 0x00, 0x02, 0x00, 0x01, 0x00, 0x00, 0x00, 0x03});
  record(bin, a + 0x20, {0x03, 0x01});
}

std::vector<EncodeItem> encodeItems(const PlannedMenu &m) {
  std::vector<EncodeItem> items;
  for (std::size_t k = 0; k < m.items.size(); ++k) {
    const std::uint8_t op = k == 0 ? 0x51 : k + 1 == m.items.size() ? 0x53 : 0x52;
    items.push_back({static_cast<std::int32_t>(m.items[k].target), op});
  }
  return items;
}

void writeMenu(Image &bin, const PlannedMenu &m) {
  const Marks marks;
  const auto items = encodeItems(m);
  auto bytes = encodeMenu(marks, m.title, m.firstText, items);
  if (!m.title) {
    // The main menu: open record, a 0x61 record, then the list header with 0x17 in byte 1
    // where other menus have the code byte.
    std::vector<std::uint8_t> extra(static_cast<std::size_t>(kRecordSize), 0);
    extra[0] = 0x61;
    bytes.insert(bytes.begin() + kRecordSize, extra.begin(), extra.end());
    bytes[2 * kRecordSize + 1] = 0x17;
  }
  putBytes(bin, m.address, bytes);
}

} // namespace

void writeRecords(Image &bin, const Plan &p) {
  writeKeyTables(bin, p);
  writeCalendar(bin, p.calendar, p.commands[0].id);
  writeWapBrowser(bin, p.wapBrowser);
  writePhoneMenus(bin, p.phoneMenus);
  for (std::size_t c = 3; c < p.commands.size(); ++c)
    writeCommand(bin, p.commands[c]);
  for (const auto &m : p.menus)
    writeMenu(bin, m);
}

} // namespace tirvol::sample
