#include <algorithm>
#include <string>

#include "core/bytes.h"
#include "output/blocks.h"
#include "output/encode.h"
#include "output/placement.h"
#include "text/codec.h"

namespace tirvol {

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
  // A plan writes no text whose number lies past the table: it only learns how far it reaches.
  if (e.planning && textNumberState(e, lang, index) == TextNumber::PastTable)
    return;
  const std::int32_t old = readBE32(e.fw.bin, *slot).value_or(0);

  // The phone reads the text up to its zero byte; a space ends every text this editor
  // writes, and the block is padded to 16 bytes with at least one zero.
  std::string s = utf8 ? toUtf8(text) : std::string(text);
  // A text read back from an earlier save already ends with that space: it gets no second
  // one, so texts read back the same after every round of saving.
  if (s.empty() || s.back() != ' ')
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
