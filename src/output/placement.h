#pragma once
// Shared by the encoder's files: placing an added block and finding the slots it points from.

#include <cstdint>
#include <optional>

#include "core/Firmware.h"
#include "output/encode.h"

namespace tirvol {

enum class BlockKind { Menu, Text };

// Moves e.blockPos where a block of `size` bytes may go and lengthens fw.bin with zero bytes
// when the block passes its end (a menu block keeps 16 spare bytes behind it). Falls back
// from the inside area to the end of the data when the area is full, and steps over the
// blocks of earlier saves when the block would run into them.
void placeBlock(Encoding &e, std::int64_t size, BlockKind kind);

// The offset of the pointer of text number `index` in the text table of languages-list
// position `lang`; nothing when the language has no table or the slot lies outside bin.
[[nodiscard]] std::optional<std::int64_t> textSlot(const Firmware &fw, std::int32_t lang,
                                                   std::int64_t index);

// Writes the header of an added block at `at`.
void writeBlockHeader(Encoding &e, std::int64_t at, std::int64_t length, std::int64_t slot,
                      std::int32_t oldValue);

} // namespace tirvol
