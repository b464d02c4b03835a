#include <algorithm>
#include <string>

#include "core/bytes.h"
#include "output/blocks.h"
#include "output/encode.h"
#include "output/placement.h"
#include "text/codec.h"

namespace tirvol {

void placeBlock(Encoding &e, std::int64_t size, BlockKind kind) {
  Firmware &fw = e.fw;
  Model &model = e.model;
  // SetUpdate never starts below 0; should a caller have, the block goes behind the image
  // rather than anywhere in it.
  std::int64_t pos = e.blockPos >= 0 ? e.blockPos : static_cast<std::int64_t>(fw.bin.size());
  if (model.insideChecked && pos + size > model.insideEnd) {
    // The inside area is full: this and every later block go after the image's data.
    // freeMem(1) is the end of the data below the first earlier block; when that block lies
    // in the inside area itself, the data end below it is the area's own start, and the
    // blocks would run on past the area into the firmware above it. The end of the whole
    // image's data is the place then.
    pos = fw.freeMem[1];
    if (fw.mblkPos > 0 && fw.mblkPos >= model.insideStart && fw.mblkPos < model.insideEnd)
      pos = std::max<std::int64_t>(pos, e.dataEnd);
    model.insideChecked = false;
  }
  if (!model.insideChecked && fw.mblkPos > 0 && pos + size > fw.mblkPos && pos < fw.freeMem[0])
    pos = fw.freeMem[0]; // would run into the blocks of an earlier save: go behind them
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

void writeBlockHeader(Encoding &e, std::int64_t at, std::int64_t length, std::int64_t slot,
                      std::int32_t oldValue) {
  const BlockHeader header{static_cast<std::uint32_t>(length), static_cast<std::uint32_t>(slot),
                           static_cast<std::uint32_t>(oldValue)};
  e.write(at, header.bytes());
  ++e.report.blocksWritten;
}

void SaveTextToBin(Encoding &e, std::int32_t lang, std::int32_t index, std::string_view text,
                   bool utf8) {
  const auto slot = textSlot(e.fw, lang, index);
  if (!slot) {
    e.warn("Слот текста № " + std::to_string(index) + " вне образа — текст пропущен.");
    return;
  }
  const std::int32_t old = readBE32(e.fw.bin, *slot).value_or(0);

  // The phone reads the text up to its zero byte; a space ends every text this editor
  // writes, and the block is padded to 16 bytes with at least one zero.
  std::string s = utf8 ? toUtf8(text) : std::string(text);
  s += ' ';
  const auto len = static_cast<std::int64_t>(s.size());
  const std::int64_t padded = textBlockPadded(len);
  placeBlock(e, kBlockHeaderSize + padded, BlockKind::Text);
  if (e.refused())
    return;

  const std::int64_t at = e.blockPos;
  writeBlockHeader(e, at, textBlockLength(len), *slot, old);
  e.write(*slot, longToBytes(static_cast<std::int32_t>(at + kBlockHeaderSize)));
  Bytes content(static_cast<std::size_t>(padded), 0);
  std::copy(s.begin(), s.end(), content.begin());
  e.write(at + kBlockHeaderSize, content);
  e.blockPos = at + kBlockHeaderSize + padded;
}

} // namespace tirvol
