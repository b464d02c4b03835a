#include "output/texttables.h"

#include <algorithm>
#include <cmath>

#include "core/bytes.h"
#include "output/blocks.h"
#include "text/cp1251.h"

namespace tirvol {

namespace {

// A chain of moves (a copy moved again) is followed this far at most: a hostile image may
// point blocks at each other.
constexpr int kMaxMoves = 16;

std::string hex(std::int64_t v) { return "0x" + hexUpper(static_cast<std::uint32_t>(v)); }

std::size_t listed(const Firmware &fw) { return fw.langPtr.empty() ? 0 : fw.langPtr.size() - 1; }

// The header of the block whose content starts at `content`, when it moved the table whose
// entry in Q is `entry`.
std::optional<BlockHeader> moveBlock(const Firmware &fw, std::int64_t content, std::int64_t entry) {
  if (content < kBlockHeaderSize)
    return std::nullopt;
  const auto h = BlockHeader::parse(fw.bin, static_cast<std::size_t>(content - kBlockHeaderSize));
  if (!h || std::int64_t{h->slot} != entry)
    return std::nullopt;
  return h;
}

// Where list position i's table lay in the firmware: its own offset, or where it was moved
// from.
std::int64_t originalPlace(const Firmware &fw, std::size_t i) {
  const auto moved = movedTable(fw, i);
  return moved ? moved->from : std::int64_t{fw.langPtr[i]};
}

// The nearest table start above `start` among the other listed languages' places.
std::optional<std::int64_t> nextPlaceAbove(const Firmware &fw, std::size_t i, std::int64_t start) {
  std::optional<std::int64_t> next;
  for (std::size_t k = 0; k < listed(fw); ++k) {
    if (k == i)
      continue;
    const std::int64_t place = originalPlace(fw, k);
    if (place > start && (!next || place < *next))
      next = place;
  }
  return next;
}

} // namespace

std::optional<std::int64_t> languagePointerTable(const Firmware &fw) {
  if (fw.textTablePos <= 0)
    return std::nullopt;
  const auto q = readBE32(fw.bin, std::int64_t{fw.textTablePos} + 8);
  if (!q || *q < 0 || !inRange(fw.bin.size(), *q, 4 * static_cast<std::int64_t>(listed(fw))))
    return std::nullopt;
  return *q;
}

std::optional<MovedTable> movedTable(const Firmware &fw, std::size_t i) {
  const auto q = languagePointerTable(fw);
  if (!q || i >= listed(fw))
    return std::nullopt;
  const std::int64_t entry = *q + 4 * static_cast<std::int64_t>(i);
  auto h = moveBlock(fw, fw.langPtr[i], entry);
  if (!h)
    return std::nullopt;
  MovedTable moved{std::int64_t{h->oldValue}, std::int64_t{h->length} / 4};
  // A copy moved again names the earlier copy as its old place: the firmware's place is the
  // first one that is no such block.
  for (int k = 0; k < kMaxMoves; ++k) {
    const auto earlier = moveBlock(fw, moved.from, entry);
    if (!earlier)
      break;
    moved.from = std::int64_t{earlier->oldValue};
  }
  return moved;
}

std::int64_t textCountForReading(const Firmware &fw, std::size_t i) {
  if (i >= listed(fw))
    return -1;
  if (const auto moved = movedTable(fw, i))
    return moved->entries;
  const std::int64_t start = fw.langPtr[i];
  const auto next = nextPlaceAbove(fw, i, start);
  if (!next)
    return -1;
  return static_cast<std::int64_t>(std::nearbyint(static_cast<double>(*next - start) / 4.0));
}

std::optional<std::int64_t> textTableEndForSaving(const Firmware &fw, std::size_t i) {
  if (i >= listed(fw))
    return std::nullopt;
  const std::int64_t start = fw.langPtr[i];
  if (const auto moved = movedTable(fw, i))
    return start + 4 * moved->entries;
  if (const auto next = nextPlaceAbove(fw, i, start))
    return *next;

  // No table above: the table reaches up to the first thing above its start that is in use.
  const auto n = static_cast<std::int64_t>(fw.bin.size());
  std::int64_t end = n;
  const auto lower = [&](std::int64_t at) {
    if (at > start && at < end)
      end = at;
  };
  if (fw.textTablePos > 0) {
    lower(std::int64_t{fw.textTablePos} - 4);
    lower(readBE32(fw.bin, std::int64_t{fw.textTablePos} + 60).value_or(-1));
  }
  if (const auto q = languagePointerTable(fw))
    lower(*q);
  for (std::size_t k = 0; k < listed(fw); ++k)
    lower(fw.langPtr[k]); // a moved copy too
  // The other languages' pointers, each read over its own table.
  for (std::size_t k = 0; k < listed(fw); ++k) {
    if (k == i)
      continue;
    const std::int64_t from = fw.langPtr[k];
    const std::int64_t count = std::max<std::int64_t>(textCountForReading(fw, k), 0);
    for (std::int64_t j = 0; j < count; ++j) {
      const auto ptr = readBE32(fw.bin, from + 4 * j);
      if (!ptr)
        break;
      if (*ptr > 0)
        lower(*ptr);
    }
  }
  // Its own pointers, as far as the table reaches while they are read: a text the table's
  // own pointers lead to ends it too.
  for (std::int64_t slot = start; slot + 4 <= end; slot += 4) {
    const auto ptr = readBE32(fw.bin, slot);
    if (!ptr)
      break;
    if (*ptr > start)
      lower(std::max<std::int64_t>(*ptr, slot + 4));
  }
  return end;
}

std::string quotedLanguageName(const Firmware &fw, std::size_t i) {
  const std::int32_t number = i < fw.langList.size() ? fw.langList[i] : -1;
  const std::string name = number >= 0 && static_cast<std::size_t>(number) < fw.langNames.size()
                               ? cp1251ToUtf8(fw.langNames[static_cast<std::size_t>(number)])
                               : std::to_string(i);
  return "«" + name + "»";
}

std::string movedTableNote(const Firmware &fw, std::size_t i, std::int64_t from, std::int64_t to) {
  return "таблица текстов языка " + quotedLanguageName(fw, i) + " перенесена: " + hex(from) +
         " → " + hex(to);
}

std::vector<std::string> movedTableNotes(const Firmware &fw) {
  std::vector<std::string> notes;
  for (std::size_t i = 0; i < listed(fw); ++i)
    if (const auto moved = movedTable(fw, i))
      notes.push_back(movedTableNote(fw, i, moved->from, fw.langPtr[i]));
  return notes;
}

} // namespace tirvol
