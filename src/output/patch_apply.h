#pragma once
// Applying a *.dif patch to an image, and checking first that the image is the one the patch
// was made from (it must hold the undo patch's bytes).

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/limits.h"
#include "output/patch.h"

namespace tirvol {

// The first offset inside image at which it does not hold the undo blocks' bytes; nothing
// when every block matches. Past the image's end an undo block must hold zeros (a save's
// growth); other bytes there give the image's length: it is shorter than the patch's original.
[[nodiscard]] std::optional<std::uint64_t> firstUndoMismatch(ByteView image,
                                                             const std::vector<DifBlock> &undo);

// Whether undo is the undo patch of patch (its blocks must lie where the patch's blocks lie,
// with the same lengths): Done, or Refused with the first pair of blocks that differ.
[[nodiscard]] Outcome checkUndoPair(const std::vector<DifBlock> &patch,
                                    const std::vector<DifBlock> &undo);

// A patch applied: the number of its blocks written, or Refused with why (UTF-8).
struct BlocksApplied : Outcome {
  std::size_t count = 0;
};

// Writes every block into image, growing it where blocks lie beyond its end. Refused, with the
// image unchanged, when a block starts past the end of what the image and the other blocks
// cover (rounded up to 16 bytes: the growth of a save starts there), which would fill the gap
// with zeros, or when the blocks would grow it beyond kMaxImageSize (the largest image that
// opens).
BlocksApplied applyBlocks(Bytes &image, const std::vector<DifBlock> &blocks);
BlocksApplied applyBlocks(ImageBuffer &image, const std::vector<DifBlock> &blocks);

} // namespace tirvol
