#pragma once
// Layout of the built-in demonstration image: one fixed X100-like firmware that opens,
// loads, analyses and saves like a real one. Every region lies at a fixed offset:
//
//   offset     end        content
//   0x000000   0x000040   image header (ASCII, zero padded)
//   0x000040   0x000080   "GpS/W Version " + 4 zero bytes + version text + zero padding
//   0x000080   0x020000   code (filler)
//   0x020000   0x020040   key tables: 0x20000 вверх, +4 c, +8 (alarm, no key), +C вниз;
//                         0x20010 i, +4 влево, +8 вправо; 0x20020 п.софт; 0x20030 л.софт
//   0x020040   0x021000   code
//   0x021000   0x021118   language names, 40 bytes each, by language number, zero entry last
//   0x021118   0x022000   code
//   0x022000   0x022009   "*ERROR*", its zero, the empty text (one zero byte) at 0x22008
//   0x0220FC   0x022164   string header P = 0x22100 (P-4 text count, P+8 Q, P+60 L),
//                         language list L = 0x22140, language pointer table Q = 0x22150
//   0x023000   0x028000   text pointer tables, 0x1000 bytes (1024 texts) per listed language
//   0x028000   0x038000   text bytes (UTF-8, zero ended; equal texts share their bytes)
//                         (packed tables: 300 pointers each from 0x23000 on, the text bytes
//                         right behind the last table, code from their end to 0x28000)
//   0x038000   0x040000   commands: Календарь 0x38000, Wap браузер 0x38100, Меню телефонов
//                         0x38200, then the other commands every 0x20 bytes from 0x38400
//   0x040000   0x048000   menus: the main menu first (л.софт), then its submenus depth
//                         first, then the menus of the keys c, вниз, влево, вправо
//   0x048000   0x060000   code
//   0x060000   0x080000   zero bytes: the free area the map names in [freemem]
//   0x080000   0x0FFFF0   code
//   0x0FFFF0   0x100000   end record
//   0x100000   size       0xFF (erased flash)
//
// "Code" is filler from a fixed-seed generator that never yields a zero byte: no pointer
// (all of which start with a zero byte below 16 MiB), no record pattern and no "MBLK" block
// header can arise inside it, so every search of the analysis first meets the intended
// bytes. Gaps inside the data regions are code as well.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "sample/sample.h"

namespace tirvol::sample {

inline constexpr std::uint32_t kHeader = 0x000000;
inline constexpr std::uint32_t kVersionAt = 0x000040;
inline constexpr std::uint32_t kKeyTables = 0x020000;
inline constexpr std::uint32_t kSlotUp = 0x020000;        // вверх -> Календарь
inline constexpr std::uint32_t kSlotC = 0x020004;         // c -> Напоминания
inline constexpr std::uint32_t kSlotAlarm = 0x020008;     // no key: the alarm command
inline constexpr std::uint32_t kSlotDown = 0x02000C;      // вниз -> Java
inline constexpr std::uint32_t kSlotI = 0x020010;         // i -> Wap браузер
inline constexpr std::uint32_t kSlotLeft = 0x020014;      // влево -> Сообщения
inline constexpr std::uint32_t kSlotRight = 0x020018;     // вправо -> Мелодии
inline constexpr std::uint32_t kSlotSoftRight = 0x020020; // п.софт -> Меню телефонов
inline constexpr std::uint32_t kSlotSoftLeft = 0x020030; // л.софт -> the main menu
inline constexpr std::uint32_t kLanguageNames = 0x021000;
inline constexpr std::uint32_t kErrorText = 0x022000;
inline constexpr std::uint32_t kEmptyText = 0x022008;
inline constexpr std::uint32_t kStringHeader = 0x022100;
inline constexpr std::uint32_t kLanguageList = 0x022140;
inline constexpr std::uint32_t kLanguageTable = 0x022150;
inline constexpr std::uint32_t kTextTables = 0x023000;
inline constexpr std::uint32_t kTextTableSize = 0x1000;
inline constexpr std::uint32_t kTextBytes = 0x028000;
inline constexpr std::uint32_t kTextBytesEnd = 0x038000;
inline constexpr std::uint32_t kCalendar = 0x038000;   // base of key table 1
inline constexpr std::uint32_t kWapBrowser = 0x038100; // base of key table 2
inline constexpr std::uint32_t kPhoneMenus = 0x038200; // base of key table 3
inline constexpr std::uint32_t kCommands = 0x038400;
inline constexpr std::uint32_t kCommandStride = 0x20;
inline constexpr std::uint32_t kCommandsEnd = 0x040000;
inline constexpr std::uint32_t kMainMenu = 0x040000; // base of key table 4
inline constexpr std::uint32_t kMenusEnd = 0x048000;
inline constexpr std::uint32_t kFreeStart = 0x060000;
inline constexpr std::uint32_t kFreeEnd = 0x080000;
inline constexpr std::uint32_t kEndRecord = 0x0FFFF0;
inline constexpr std::uint32_t kContentEnd = 0x100000;

// The analysis takes the keys of a table relative to the slot that holds its base.
static_assert(kSlotC == kSlotUp + 4 && kSlotDown == kSlotUp + 12);
static_assert(kSlotLeft == kSlotI + 4 && kSlotRight == kSlotI + 8);

inline constexpr std::int32_t kTextCount = 300;
// Language numbers of the language list, in list order; position 3 (the opening default)
// is Russian. The last listed language has no table after it, so it cannot be loaded.
inline constexpr std::uint8_t kListedLanguages[] = {0, 1, 3, 4, 5};
inline constexpr std::size_t kListedCount = std::size(kListedLanguages);

// One text in the languages of the image. Dutch and Polish reuse the English words.
struct Words {
  std::string ru, en, de; // UTF-8
};

struct PlannedItem {
  std::uint32_t target = 0;
  std::uint16_t text = 0;
};

struct PlannedMenu {
  std::uint32_t address = 0;
  std::string name;                   // Russian title (UTF-8), also the map's name
  std::optional<std::uint16_t> title; // text number; none for the main menu
  std::uint16_t firstText = 0;
  std::vector<PlannedItem> items;
  int depth = -1; // depth in the map's [menu] section; -1: not listed there
};

struct PlannedCommand {
  std::uint32_t address = 0;
  std::string name; // Russian (UTF-8)
  std::uint16_t id = 0;
  bool enabled = true; // a disabled command is switched on by its patch list
  bool listed = false; // listed in the map's [add] section
};

// Everything the image and its map are written from.
struct Plan {
  std::string version; // ASCII
  std::int32_t textCount = kTextCount;
  std::uint32_t keyTables = kKeyTables;
  std::uint32_t calendar = kCalendar, wapBrowser = kWapBrowser, phoneMenus = kPhoneMenus;
  std::uint32_t firstCommand = kCommands, mainMenu = kMainMenu;
  std::vector<Words> texts;             // index = text number, kTextCount entries
  std::vector<PlannedMenu> menus;       // in address order, the main menu first
  std::vector<PlannedCommand> commands; // the three key-table bases first
  std::uint32_t menuC = 0, menuDown = 0, menuLeft = 0, menuRight = 0, alarm = 0;
  std::uint32_t torch = 0; // the hidden command enabled by a patch: flag byte at torch + 5

  // Where this version holds the key slot that the first version holds at firstSlot.
  [[nodiscard]] std::uint32_t slot(std::uint32_t firstSlot) const {
    return keyTables + (firstSlot - kKeyTables);
  }
};

[[nodiscard]] const Plan &plan(SampleVersion v = SampleVersion::First);
// Text of number j for the language at list position i, UTF-8.
[[nodiscard]] std::string_view textFor(const Words &w, std::size_t listPosition);

// Writers of the regions above into an image of at least kContentEnd bytes.
// language names, strings
void writeStrings(std::vector<std::uint8_t> &bin, const Plan &p, SampleTables tables);
void writeRecords(std::vector<std::uint8_t> &bin, const Plan &p); // key tables, commands, menus

} // namespace tirvol::sample
