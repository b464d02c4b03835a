#include "output/blocks.h"

#include <algorithm>
#include <string>

#include "core/bytes.h"
#include "output/encode.h"
#include "text/codec.h"

namespace tirvol {

void placeBlock(Firmware &fw, Model &model, std::int64_t size, BlockKind kind) {
  // SetUpdate never starts below 0; should a caller have, the block goes behind the image
  // rather than anywhere in it.
  std::int64_t pos =
      model.blockPos >= 0 ? model.blockPos : static_cast<std::int64_t>(fw.bin.size());
  if (model.insideChecked && pos + size > model.insideEnd) {
    // The inside area is full: this and every later block go after the image's data.
    // freeMem(1) is the end of the data below the first earlier block; when that block lies
    // in the inside area itself, the data end below it is the area's own start, and the
    // blocks would run on past the area into the firmware above it. The end of the whole
    // image's data is the place then.
    pos = fw.freeMem[1];
    if (fw.mblkPos > 0 && fw.mblkPos >= model.insideStart && fw.mblkPos < model.insideEnd)
      pos = std::max<std::int64_t>(pos, model.dataEnd);
    model.insideChecked = false;
  }
  if (!model.insideChecked && fw.mblkPos > 0 && pos + size > fw.mblkPos && pos < fw.freeMem[0])
    pos = fw.freeMem[0]; // would run into the blocks of an earlier save: go behind them
  const std::int64_t end = pos + size + (kind == BlockKind::Menu ? 16 : 0);
  if (pos + size > static_cast<std::int64_t>(fw.bin.size()))
    fw.bin.resize(static_cast<std::size_t>(end), 0);
  model.blockPos = static_cast<std::int32_t>(pos);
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

void writeBlockHeader(Firmware &fw, std::int64_t at, std::int32_t length, std::int64_t slot,
                      std::int32_t oldValue) {
  Bytes header = {'M', 'B', 'L', 'K'};
  for (const std::int32_t v : {length, static_cast<std::int32_t>(slot), oldValue}) {
    const auto b = longToBytes(v);
    header.insert(header.end(), b.begin(), b.end());
  }
  putBytes(fw.bin, at, header);
}

void SaveTextToBin(Firmware &fw, Model &model, Host &host, std::int32_t lang, std::int32_t index,
                   std::string_view text, bool utf8) {
  const auto slot = textSlot(fw, lang, index);
  if (!slot) {
    host.message("Слот текста № " + std::to_string(index) + " вне образа — текст пропущен.", "",
                 Icon::Warning);
    return;
  }
  const std::int32_t old = readBE32(fw.bin, *slot).value_or(0);

  // The phone reads the text up to its zero byte; a space ends every text this editor
  // writes, and the block is padded to 16 bytes with at least one zero.
  std::string s = utf8 ? toUtf8(text) : std::string(text);
  s += ' ';
  const auto len = static_cast<std::int64_t>(s.size());
  const std::int64_t padded = (len / 16 + 1) * 16;
  placeBlock(fw, model, kBlockHeaderSize + padded, BlockKind::Text);

  const std::int64_t at = model.blockPos;
  writeBlockHeader(fw, at, static_cast<std::int32_t>(((len + 1) / 4 + 1) * 4), *slot, old);
  const auto pointer = longToBytes(static_cast<std::int32_t>(at + kBlockHeaderSize));
  putBytes(fw.bin, *slot, pointer);
  Bytes content(static_cast<std::size_t>(padded), 0);
  std::copy(s.begin(), s.end(), content.begin());
  putBytes(fw.bin, at + kBlockHeaderSize, content);
  model.blockPos = static_cast<std::int32_t>(at + kBlockHeaderSize + padded);
}

} // namespace tirvol
