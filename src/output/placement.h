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
// from the inside area to the end of the data when the area is full or holds used bytes
// (with a warning), and steps over the blocks of earlier saves when the block would run into
// them. Refuses the save when the whole range is still not free: never over used bytes.
void placeBlock(Encoding &e, std::int64_t size, BlockKind kind);

// Fills e.earlierBlocks from the block headers in the image.
void findEarlierBlocks(Encoding &e);

// The first byte of [at, at + size) inside the image that is neither filler (one value, 0xFF
// or 0x00, throughout) nor part of an earlier save's block; nothing when the range is free.
[[nodiscard]] std::optional<std::int64_t> firstUsedByte(const Encoding &e, std::int64_t at,
                                                        std::int64_t size);

// Where the text pointer table of languages-list position `lang` ends for this save (see
// output/texttables.h), found once per save.
[[nodiscard]] std::optional<std::int64_t> languageTableEnd(const Encoding &e, std::int32_t lang);

// What a text number of language `lang` is to a save: free (its pointer is 0, leads out of
// the image, to an empty text or into a block an earlier save wrote for a menu), in use (it
// leads to a text of the firmware, or to one an earlier save gave new words, or the user gave
// it new words), past the language's own table, or with its slot outside the image.
enum class TextNumber { Free, InUse, PastTable, OutsideImage };
[[nodiscard]] TextNumber textNumberState(const Encoding &e, std::int32_t lang, std::int64_t index);

// The offset of the pointer of text number `index` in the text table of languages-list
// position `lang`; nothing when the language has no table or the slot lies outside bin.
[[nodiscard]] std::optional<std::int64_t> textSlot(const Firmware &fw, std::int32_t lang,
                                                   std::int64_t index);

// Writes the header of an added block at `at`.
void writeBlockHeader(Encoding &e, std::int64_t at, std::int64_t length, std::int64_t slot,
                      std::int32_t oldValue);

} // namespace tirvol
