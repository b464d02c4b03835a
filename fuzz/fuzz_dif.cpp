// An arbitrary *.dif file: parsed, checked as an undo patch against a small image and applied
// to a copy of it. A patch that parses writes back to the same bytes.

#include <cstddef>
#include <cstdint>

#include "output/patch.h"
#include "output/patch_apply.h"
#include "support.h"

using namespace tirvol;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
  const ByteView file(data, size);
  const PatchBlocks parsed = parseDif(file);
  if (!parsed.ok())
    return 0;
  static const Bytes small = [] {
    Bytes b(4096);
    for (std::size_t i = 0; i < b.size(); ++i)
      b[i] = static_cast<std::uint8_t>(i * 7);
    return b;
  }();
  (void)firstUndoMismatch(small, parsed.blocks);
  Bytes image = small;
  const BlocksApplied applied = applyBlocks(image, parsed.blocks);
  if (!applied.ok() && image != small)
    fuzz::fail("a refused patch changed the image");
  if (image.size() > kMaxImageSize)
    fuzz::fail("a patch grew the image beyond the limit");

  const PatchBlocks again = parseDif(buildDif(parsed.blocks));
  if (!again.ok() || again.blocks.size() != parsed.blocks.size())
    fuzz::fail("a parsed patch does not write back");
  for (std::size_t i = 0; i < again.blocks.size(); ++i)
    if (again.blocks[i].offset != parsed.blocks[i].offset ||
        again.blocks[i].data != parsed.blocks[i].data)
      fuzz::fail("a parsed patch writes back different blocks");
  return 0;
}
