#pragma once
// Where each listed language's text pointer table lies, and how far it reaches.
//
// The language pointer table Q (at the string header + 8) holds one entry per listed
// language: the offset of that language's table of text pointers. In the firmware the tables
// lie one after another in list order, so a table ends where the nearest table above it
// starts. A save may move a full table into free space: it writes a copy as one added block
// whose header names the language's entry in Q as its slot and the old table's offset as the
// slot's old value, and points the entry at the copy. The place a moved table left still
// bounds the table below it; the copy's own size is its block's length.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/Firmware.h"

namespace tirvol {

// The language pointer table Q, when the string header was found and Q lies in the image.
[[nodiscard]] std::optional<std::int64_t> languagePointerTable(const Firmware &fw);

struct MovedTable {
  std::int64_t from = 0;    // where the firmware's table lay (the first of a chain of moves)
  std::int64_t entries = 0; // pointers the copy holds
};
// List position i's table, when a save moved it: its entry in Q points at the content of an
// added block whose slot is that entry.
[[nodiscard]] std::optional<MovedTable> movedTable(const Firmware &fw, std::size_t i);

// The number of texts of list position i as the opening loads them: for a moved table the
// copy's entries; otherwise the distance to the nearest table above it, counting the places
// moved tables left, in pointers rounded half to even. Negative when no table lies above it
// (the last language of a list in order) and for the list's terminator.
[[nodiscard]] std::int64_t textCountForReading(const Firmware &fw, std::size_t i);

// Where list position i's table ends for a save: one past its last pointer. A table with no
// table above it ends where the nearest thing in use above its start begins: the string
// header's count, the language list or pointer table, or the lowest text any language's
// pointer leads to. Nothing when the position has no table.
[[nodiscard]] std::optional<std::int64_t> textTableEndForSaving(const Firmware &fw, std::size_t i);

// One line per moved table: "таблица текстов языка «Русский» перенесена: 0x26000 → 0x100010"
// (UTF-8), in list order.
[[nodiscard]] std::vector<std::string> movedTableNotes(const Firmware &fw);
// "«Русский»": the name of list position i's language (UTF-8, quoted).
[[nodiscard]] std::string quotedLanguageName(const Firmware &fw, std::size_t i);
[[nodiscard]] std::string movedTableNote(const Firmware &fw, std::size_t i, std::int64_t from,
                                         std::int64_t to);

} // namespace tirvol
