// The four key tables of the X100 firmware. Each table is found through the records of one
// well-known command; the first 4-byte copy of that command's address that lies in a key
// table is the key slot of a phone key, and the slots of the table's other keys lie beside it.

#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "analysis/analysis.h"
#include "core/bytes.h"
#include "text/cp1251.h"

namespace tirvol {

namespace {

struct KeySlot {
  const char *name;  // UTF-8
  std::int64_t slot; // distance from the slot that holds the command's address
};

struct TargetSlot {
  std::int64_t slot;
  const char *title; // UTF-8
};

struct KeyTable {
  std::vector<std::uint8_t> pattern;
  std::int64_t baseFromMatch; // the command's address relative to the pattern's first byte
  const char *title;          // UTF-8
  std::vector<KeySlot> keys;
  std::vector<TargetSlot> targets;
};

std::vector<std::uint8_t> bytes(std::initializer_list<std::uint8_t> head, std::size_t zeros,
                                std::initializer_list<std::uint8_t> tail = {}) {
  std::vector<std::uint8_t> out(head);
  out.insert(out.end(), zeros, 0);
  out.insert(out.end(), tail);
  return out;
}

std::vector<std::uint8_t> concat(std::initializer_list<std::vector<std::uint8_t>> parts) {
  std::vector<std::uint8_t> out;
  for (const auto &p : parts)
    out.insert(out.end(), p.begin(), p.end());
  return out;
}

const std::vector<KeyTable> &keyTables() {
  static const std::vector<KeyTable> tables = {
      // Three records (1C, 1C, 96) that lie six records into the calendar command.
      {concat({bytes({0x1C, 0x12, 0x00, 0x3F}, 12), bytes({0x1C, 0x12, 0x00, 0x55}, 12),
               bytes({0x96}, 15)}),
       -96,
       "Календарь",
       {{"вверх", 0}, {"c", 4}, {"вниз", 12}},
       {{4, "Новое напоминание"}, {12, "Мир JAVA"}}},
      // The match starts with the 15 zero bytes that end the command's first record.
      {bytes({}, 15, {0x1D, 0x0F, 0x00, 0x00, 0x00, 0x02, 0x00, 0x00, 0x00}),
       -1,
       "Wap браузер",
       {{"i", 0}, {"влево", 4}, {"вправо", 8}},
       {{4, "Новое сообщение"}, {8, "Мои мелодии"}}},
      // A record of type 61 that is the command itself.
      {concat({bytes({0x61}, 15), {0x1D, 0x05, 0x00, 0x02, 0x00, 0x01, 0x00, 0x00, 0x00}}),
       0,
       "Меню телефонов",
       {{"п.софт", 0}},
       {}},
      {concat({bytes({}, 15), bytes({0x61}, 15), {0x60, 0x17}}),
       -1,
       "Главное меню телефона",
       {{"л.софт", 0}},
       {}},
  };
  return tables;
}

// The command's address when the table's pattern occurs and the address lies inside the
// image. A match too close to the start would put it in front of the first byte, or at the
// first byte itself: address 0 is what an empty pointer holds, and a map line naming it
// would be dropped by the reader.
std::optional<std::int64_t> tableBase(ByteView bin, const KeyTable &table) {
  const auto q = findBytes(bin, table.pattern);
  if (!q)
    return std::nullopt;
  const std::int64_t base = static_cast<std::int64_t>(*q) + table.baseFromMatch;
  if (base <= 0)
    return std::nullopt;
  return base;
}

// A value a key slot can hold: the address of something inside the image. 0 is an empty
// pointer, and a value past the end names nothing this image holds.
std::optional<std::int32_t> pointerAt(ByteView bin, std::int64_t offset) {
  const auto value = readBE32(bin, offset);
  if (!value || *value <= 0 || static_cast<std::uint64_t>(*value) >= bin.size())
    return std::nullopt;
  return value;
}

// Whether the four bytes at offset are the target field (bytes 8-11) of a menu item record:
// the command's address also stands in every menu that lists the command, and a copy there
// is an item, not a key slot.
bool isItemTarget(ByteView bin, std::int64_t offset, const Marks &marks) {
  const std::int64_t record = offset - 8;
  const auto op = byteAt(bin, record);
  if (!op)
    return false;
  const bool itemOpcode = (*op >= 0x51 && *op <= 0x59) || *op == 0x73 || *op == marks.firstMark ||
                          *op == marks.nextMark || *op == marks.endsMark;
  if (!itemOpcode)
    return false;
  for (std::int64_t i = 2; i <= 5; ++i)
    if (bin[static_cast<std::size_t>(record + i)] != 0)
      return false;
  return true;
}

// The slot that holds the command's address: its first copy that lies in a key table, that
// is, which is no menu item's target and where every key slot of the table lies inside the
// image and holds a pointer into it or 0 (a key that opens nothing).
std::optional<std::int64_t> findKeySlot(ByteView bin, const KeyTable &table, std::int64_t base,
                                        const Marks &marks) {
  const auto address = longToBytes(static_cast<std::int32_t>(base));
  const auto inTable = [&](std::int64_t p) {
    return std::all_of(table.keys.begin(), table.keys.end(), [&](const KeySlot &k) {
      const auto value = readBE32(bin, p + k.slot);
      return p + k.slot <= INT32_MAX && value && (*value == 0 || pointerAt(bin, p + k.slot));
    });
  };
  for (auto found = findBytes(bin, ByteView(address)); found;
       found = findBytes(bin, ByteView(address), *found + 1)) {
    const auto p = static_cast<std::int64_t>(*found);
    if (!isItemTarget(bin, p, marks) && inTable(p))
      return p;
  }
  return std::nullopt;
}

void addCommand(Tree &tMenu, std::int64_t address, const char *title) {
  tMenu.addChild("p", "p" + std::to_string(address), w1251(title));
}

void recordTable(const Firmware &fw, Model &model, const KeyTable &table, std::int64_t base) {
  const ByteView bin(fw.bin);
  addCommand(model.tMenu, base, table.title);

  const auto found = findKeySlot(bin, table, base, model.marks);
  if (!found)
    return;

  // A key already known (from the map) keeps its node and its slot; a slot that holds 0
  // opens nothing and makes no key.
  for (const auto &key : table.keys) {
    if (!pointerAt(bin, *found + key.slot))
      continue;
    const std::string name = w1251(key.name);
    model.lmenu.addRoot("k" + name, name, static_cast<std::int32_t>(*found + key.slot));
  }

  for (const auto &target : table.targets) {
    const auto value = pointerAt(bin, *found + target.slot);
    if (!value)
      continue;
    const std::string digits = std::to_string(*value);
    if (model.tMenu.contains("m" + digits) || model.tMenu.contains("p" + digits))
      continue;
    addCommand(model.tMenu, *value, target.title);
  }
}

} // namespace

Outcome findKeyTables(const Firmware &fw, Model &model) {
  const ByteView bin(fw.bin);
  const auto &tables = keyTables();
  for (std::size_t i = 0; i < tables.size(); ++i) {
    const auto base = tableBase(bin, tables[i]);
    if (!base) {
      // Without the calendar table the image is not one whose keys this tool knows.
      if (i == 0)
        return Outcome::ended(Status::Refused, "Ресурсы кнопок не найдены.");
      continue;
    }
    recordTable(fw, model, tables[i], *base);
  }
  return Outcome::done();
}

} // namespace tirvol
