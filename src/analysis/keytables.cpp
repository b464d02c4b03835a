// The four key tables of the X100 firmware. Each table is found through the records of one
// well-known command; the first 4-byte copy of that command's address is the key slot of a
// phone key, and the slots of the table's other keys lie beside it.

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
// image (a match too close to the start would put it in front of the first byte).
std::optional<std::int64_t> tableBase(ByteView bin, const KeyTable &table) {
  const auto q = findBytes(bin, table.pattern);
  if (!q)
    return std::nullopt;
  const std::int64_t base = static_cast<std::int64_t>(*q) + table.baseFromMatch;
  if (base < 0)
    return std::nullopt;
  return base;
}

void addCommand(Tree &tMenu, std::int64_t address, const char *title) {
  tMenu.addChild("p", "p" + std::to_string(address), w1251(title));
}

void recordTable(const Firmware &fw, Model &model, const KeyTable &table, std::int64_t base) {
  const ByteView bin(fw.bin);
  addCommand(model.tMenu, base, table.title);

  const auto address = longToBytes(static_cast<std::int32_t>(base));
  const auto found = findBytes(bin, ByteView(address));
  if (!found)
    return;
  const auto slotOf = [&](std::int64_t distance) {
    return static_cast<std::int64_t>(*found) + distance;
  };

  // A key already known (from the map) keeps its node and its slot.
  for (const auto &key : table.keys) {
    const std::int64_t slot = slotOf(key.slot);
    if (slot > INT32_MAX)
      continue;
    const std::string name = w1251(key.name);
    model.lmenu.addRoot("k" + name, name, static_cast<std::int32_t>(slot));
  }

  for (const auto &target : table.targets) {
    const auto value = readBE32(bin, slotOf(target.slot));
    // A slot holding no address inside the 2 GiB range names no command.
    if (!value || *value < 0)
      continue;
    const std::string digits = std::to_string(*value);
    if (model.tMenu.contains("m" + digits) || model.tMenu.contains("p" + digits))
      continue;
    addCommand(model.tMenu, *value, target.title);
  }
}

} // namespace

bool findKeyTables(const Firmware &fw, Model &model, Host &host) {
  const ByteView bin(fw.bin);
  const auto &tables = keyTables();
  for (std::size_t i = 0; i < tables.size(); ++i) {
    const auto base = tableBase(bin, tables[i]);
    if (!base) {
      // Without the calendar table the image is not one whose keys this tool knows.
      if (i == 0) {
        host.message("Ресурсы кнопок не найдены.", "", Icon::None);
        return false;
      }
      continue;
    }
    recordTable(fw, model, tables[i], *base);
  }
  return true;
}

} // namespace tirvol
