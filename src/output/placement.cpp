// Where an added block may go: the inside area or the end of the data, and never over bytes
// the firmware uses. A range is free where it holds filler (0xFF, or 0x00 as a save lengthens
// the image and as zero filling lies below earlier blocks) or blocks of earlier saves.
#include "output/placement.h"

#include <algorithm>
#include <string>

#include "core/bytes.h"
#include "menus/records.h"
#include "output/blocks.h"
#include "output/freespace.h"
#include "output/texttables.h"

namespace tirvol {

namespace {

std::string hex(std::int64_t v) { return "0x" + hexUpper(static_cast<std::uint32_t>(v)); }

// The end of the earlier block whose header is at `at`: a menu's records, or a text padded
// to 16 bytes behind its zero byte. isText tells whether it was a text block.
std::int64_t earlierBlockEnd(const Encoding &e, std::int64_t at, const BlockHeader &h,
                             bool &isText) {
  isText = false;
  const ByteView bin(e.fw.bin);
  const std::int64_t content = at + kBlockHeaderSize;
  const auto n = static_cast<std::int64_t>(bin.size());
  const std::int64_t reach = std::min<std::int64_t>(n, content + std::int64_t{h.length});
  // A menu block holds its records and no more: the opening, title, list header and close
  // records besides the items. A length beyond that is no block this editor wrote.
  std::int32_t running = 0;
  if (h.length % 16 == 0 && reach == content + std::int64_t{h.length}) {
    const DecodedMenu menu =
        decodeMenu(bin.first(static_cast<std::size_t>(reach)), content, e.model.marks, running);
    if (menu.isMenu && h.length <= kRecordSize * (menu.items.size() + 4))
      return reach;
  }
  const std::uint8_t zero = 0;
  const auto end = findBytes(bin.first(static_cast<std::size_t>(reach)), ByteView(&zero, 1),
                             static_cast<std::size_t>(content));
  const std::int64_t text = (end ? static_cast<std::int64_t>(*end) : reach) - content;
  // A text block's length field is its text's (a moved text table's is the table's).
  isText = std::int64_t{h.length} == textBlockLength(text);
  return std::min<std::int64_t>(n, content + textBlockPadded(text));
}

// Whether an earlier save's text block gave one of the firmware's own texts new words, rather
// than writing a text for a menu on a free number: the pointer its slot held before leads to
// a text. When that pointer leads into the content of a still earlier block (the text was
// changed twice, or a menu saved over a saved image), that block's old pointer tells.
bool replacedFirmwareText(ByteView bin, const BlockHeader &h) {
  std::uint32_t old = h.oldValue;
  // Each hop goes to a block of one more save back; a chain longer than this is no image's.
  constexpr int kMaxHops = 256;
  for (int hop = 0; hop < kMaxHops; ++hop) {
    const auto previous = old >= kBlockHeaderSize ? BlockHeader::parse(bin, old - kBlockHeaderSize)
                                                  : std::optional<BlockHeader>{};
    if (!previous) {
      // Offset 0 is the start of the image, never a text.
      const auto first = old > 0 ? byteAt(bin, old) : std::nullopt;
      return first && *first != 0;
    }
    old = previous->oldValue;
  }
  return false;
}

// The span of the earlier save's block that holds pos; null when none does.
const std::pair<std::int64_t, std::int64_t> *earlierSpan(const Encoding &e, std::int64_t pos) {
  const auto &spans = e.earlierBlocks;
  auto it = std::upper_bound(spans.begin(), spans.end(), pos,
                             [](std::int64_t p, const auto &span) { return p < span.first; });
  if (it == spans.begin() || pos >= std::prev(it)->second)
    return nullptr;
  return &*std::prev(it);
}

// The start of the earlier save's block that holds pos.
std::optional<std::int64_t> earlierBlockHolding(const Encoding &e, std::int64_t pos) {
  const auto *span = earlierSpan(e, pos);
  return span ? std::optional(span->first) : std::nullopt;
}

// A text number saved over and over is followed back this many saves at most.
constexpr int kMaxEarlierTexts = 4096;

// True, with the end of that block, when pos lies inside a block of an earlier save.
bool insideEarlierBlock(const Encoding &e, std::int64_t pos, std::int64_t &end) {
  const auto *span = earlierSpan(e, pos);
  if (span)
    end = span->second;
  return span != nullptr;
}

} // namespace

void findEarlierBlocks(Encoding &e) {
  e.earlierBlocks.clear();
  const ByteView bin(e.fw.bin);
  // Blocks do not nest: the search goes on behind each block, so that every byte is read
  // about once however many markers a hostile image holds.
  for (auto at = firstBlockMarker(e.fw); at;) {
    const auto header = BlockHeader::parse(bin, *at);
    if (!header)
      break;
    const auto start = static_cast<std::int64_t>(*at);
    bool isText = false;
    const std::int64_t end = std::max(earlierBlockEnd(e, start, *header, isText), start + 1);
    // A text of the firmware that an earlier save gave new words, and that its slot still
    // reads: the phone shows it, so its block is data like any other, and its number is in
    // use. Every other earlier block is rewritten by this save or no longer read.
    const bool liveText = isText && readBE32(bin, header->slot) == start + kBlockHeaderSize &&
                          replacedFirmwareText(bin, *header);
    if (!liveText)
      e.earlierBlocks.emplace_back(start, end);
    at = findBlockMarker(bin, static_cast<std::size_t>(end));
  }
}

std::optional<std::int64_t> firstUsedByte(const Encoding &e, std::int64_t at, std::int64_t size) {
  const auto n = static_cast<std::int64_t>(e.fw.bin.size());
  const std::int64_t stop = std::min(n, at + size);
  std::optional<std::uint8_t> filler;
  for (std::int64_t i = std::max<std::int64_t>(at, 0); i < stop;) {
    std::int64_t blockEnd = 0;
    if (insideEarlierBlock(e, i, blockEnd)) {
      i = blockEnd;
      continue;
    }
    const std::uint8_t b = e.fw.bin[static_cast<std::size_t>(i)];
    if (!filler && (b == 0xFF || b == 0x00))
      filler = b;
    if (!filler || b != *filler)
      return i;
    ++i;
  }
  return std::nullopt;
}

void placeBlock(Encoding &e, std::int64_t size, BlockKind kind) {
  Firmware &fw = e.fw;
  Model &model = e.model;
  // SetUpdate never starts below 0; should a caller have, the block goes behind the image
  // rather than anywhere in it.
  std::int64_t pos = e.blockPos >= 0 ? e.blockPos : static_cast<std::int64_t>(fw.bin.size());
  if (model.insideChecked) {
    const bool full = pos + size > model.insideEnd;
    const auto used = full ? std::nullopt : firstUsedByte(e, pos, size);
    if (used)
      e.warn("Область для меню внутри образа " + hex(model.insideStart) + "-" +
             hex(model.insideEnd) + " занята данными с " + hex(*used) +
             " — меню размещены после данных.");
    if (full || used) {
      // This and every later block go after the image's data. freeMem(1) is the end of the
      // data below the first earlier block; when that block lies in the inside area itself,
      // the data end below it is the area's own start, and the blocks would run on past the
      // area into the firmware above it. The end of the whole image's data is the place then.
      pos = fw.freeMem[1];
      if (fw.mblkPos > 0 && fw.mblkPos >= model.insideStart && fw.mblkPos < model.insideEnd)
        pos = std::max<std::int64_t>(pos, e.dataEnd);
      model.insideChecked = false;
    }
  }
  if (!model.insideChecked && fw.mblkPos > 0 && pos + size > fw.mblkPos && pos < fw.freeMem[0])
    pos = fw.freeMem[0]; // would run into the blocks of an earlier save: go behind them
  if (const auto used = firstUsedByte(e, pos, size)) {
    e.refuse("Блок из " + std::to_string(size) + " байт не помещается в свободное место с " +
             hex(pos) + ": байт " + hex(*used) +
             " занят данными прошивки. Ничего не сохранено, образ не изменён.");
    return;
  }
  const std::int64_t end = pos + size + (kind == BlockKind::Menu ? 16 : 0);
  if (pos + size > static_cast<std::int64_t>(fw.bin.size()))
    fw.bin.resize(static_cast<std::size_t>(end), 0);
  e.blockPos = pos;
}

std::optional<std::int64_t> textSlot(const Firmware &fw, std::int32_t lang, std::int64_t index) {
  if (lang < 0 || static_cast<std::size_t>(lang) >= fw.langPtr.size())
    return std::nullopt;
  // The slot is computed the same way past the end of the language's current table: the
  // map's [freetext] range decides which numbers are used.
  const std::int64_t slot = std::int64_t{fw.langPtr[static_cast<std::size_t>(lang)]} + 4 * index;
  if (!inRange(fw.bin.size(), slot, 4))
    return std::nullopt;
  return slot;
}

std::optional<std::int64_t> languageTableEnd(const Encoding &e, std::int32_t lang) {
  if (lang < 0)
    return std::nullopt;
  auto &cache = e.tableEnd;
  if (!cache || cache->first != lang)
    cache.emplace(lang, textTableEndForSaving(e.fw, static_cast<std::size_t>(lang)));
  return cache->second;
}

TextNumber textNumberState(const Encoding &e, std::int32_t lang, std::int64_t index) {
  const Firmware &fw = e.fw;
  const auto slot = textSlot(fw, lang, index);
  if (!slot)
    return TextNumber::OutsideImage;
  if (const auto end = languageTableEnd(e, lang); end && *slot + 4 > *end)
    return TextNumber::PastTable;
  // A text the user gave new words is saved on its own number.
  if (e.model.changedTexts.contains(static_cast<std::int32_t>(index)))
    return TextNumber::InUse;
  std::int32_t ptr = readBE32(fw.bin, *slot).value_or(0);
  for (int step = 0; step < kMaxEarlierTexts; ++step) {
    // Offset 0 is the start of the image, never a text: a pointer of 0 names no text,
    // whatever byte lies there.
    const auto first = ptr > 0 ? byteAt(fw.bin, ptr) : std::nullopt;
    if (!first || *first == 0)
      return TextNumber::Free;
    // A pointer that leads to a text (a byte other than its ending zero) names a text in
    // use, unless that text is one an earlier save wrote for a free number (this save writes
    // every key menu anew). What the number named before that save, its block's header
    // says: a firmware text an earlier save gave new words stays in use.
    const auto block = earlierBlockHolding(e, ptr);
    if (!block)
      return TextNumber::InUse;
    const auto header = BlockHeader::parse(fw.bin, static_cast<std::size_t>(*block));
    if (!header)
      return TextNumber::Free;
    ptr = static_cast<std::int32_t>(header->oldValue);
  }
  return TextNumber::Free;
}

} // namespace tirvol
