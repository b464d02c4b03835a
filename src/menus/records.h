#pragma once
// The phone's menu records: a menu is a run of 16-byte records starting at its address —
// open, optional title, list header, one record per item, close. Byte 0 is the opcode.

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "core/bytes.h"
#include "menus/Model.h"

namespace tirvol {

inline constexpr std::int64_t kRecordSize = 16;

struct MenuItemRecord {
  std::uint32_t target = 0;    // bytes 8-11 of the item record
  std::int32_t textNumber = 0; // from the running text number of the list header
};

struct DecodedMenu {
  bool isMenu = false;               // the byte at the address is initMark
  std::optional<std::int32_t> title; // text number of the first title record
  std::vector<MenuItemRecord> items; // every item record up to the close record
};

// Decodes the menu at address. `runningText` is the decoder's running text number; it lives
// for a whole refill (items before any list header continue from the previous menu). Records
// are read only while wholly inside bin.
[[nodiscard]] DecodedMenu decodeMenu(ByteView bin, std::int64_t address, const Marks &marks,
                                     std::int32_t &runningText);

struct EncodeItem {
  std::int32_t target = 0;
  std::uint8_t opcode = 0x51; // 51 first, 52 middle, 53 last
};

// open + [title] + list header + items + close; items carry their own opcode and 0A in
// byte 1, text number firstText + k. Title record only when `title` is set.
[[nodiscard]] std::vector<std::uint8_t> encodeMenu(const Marks &marks,
                                                   std::optional<std::uint16_t> title,
                                                   std::uint16_t firstText,
                                                   std::span<const EncodeItem> items);

} // namespace tirvol
